// The human-sized figures: both characters, their partners and three bosses,
// each in four views (right, left, front, back) and three walking images.
// One parametric figure: a look (palette and silhouette) and a pose.
#include <cmath>
#include <iterator>

#include "tools/atlas/painters.h"

namespace art {

namespace {

// Chooses the branch in both head routines. A new value needs a case in each of them, or the head
// stays bald, and a tall style also has to join the list in paint_figure that makes room above the
// head.
enum Hair { SPIKY, TWIN_TAILS, HELMET, HOOD, LONG_HAIR, CAP, MOHAWK };
// ROBE and DRESS replace the trousers with a skirt shape, and BULKY thickens the limbs and adds a
// chest and shoulder pads.
enum Body { SUIT, DRESS, ROBE, BULKY };

// The looks are filled in by position, so the order of these fields has to match every list in
// look_of. Swapping two ramps would still compile and only show as wrong colours.
struct Look {
    Ramp skin, hair, top, bottom, boots, accent;
    Hair hair_style;
    Body body;
    double head;       // head radius factor
    double shoulder;   // half shoulder width factor
    // The scarf takes its colours from accent. The cannon goes on the near arm in the side views
    // and on the arm at the right in the front and back views.
    bool scarf, cannon;
};

Ramp R(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return ramp(a, b, c, d); }

const Ramp SKIN = R(0xa86040, 0xe09870, 0xf8c8a0, 0xfff0e0);

// By figure row: the two characters, the gunner, the warper, the two partners;
// the last, the brute, stands for any other row.
const Look LOOKS[] = {
    // character 0: red scarf, blue tunic, brown spiky hair
    {SKIN, R(0x4a2410, 0x7a4020, 0xa86430, 0xd09050), R(0x1c3880, 0x2c58c0, 0x5088e8, 0xa0c8ff),
     R(0x303048, 0x4a4a68, 0x6c6c90, 0x9898b8), R(0x4a2810, 0x6c3c18, 0x905828, 0xb88048),
     R(0x901018, 0xd02028, 0xf05848, 0xffa890), SPIKY, SUIT, 1.0, 1.0, true, false},
    // character 1: blonde twin tails, green jacket, cyan goggles
    {SKIN, R(0xb07810, 0xe8b828, 0xf8e070, 0xfff8c0), R(0x1c6830, 0x30a048, 0x60d068, 0xb0f0a0),
     R(0x5a3a20, 0x805434, 0xa87450, 0xd0a070), R(0x6a2818, 0x9c3c20, 0xc86030, 0xf09050),
     R(0x1878b0, 0x30b8e8, 0x88e8ff, 0xffffff), TWIN_TAILS, SUIT, 1.12, 0.95, false, false},
    // the gunner: olive armour, red visor, arm cannon
    {SKIN, R(0x38401c, 0x586430, 0x7c8c48, 0xb0c070), R(0x38401c, 0x586430, 0x7c8c48, 0xb0c070),
     R(0x28281c, 0x40402c, 0x5c5c40, 0x808060), R(0x1c1c14, 0x303024, 0x4a4a38, 0x6c6c54),
     R(0x901010, 0xe02020, 0xff6040, 0xffc0a0), HELMET, SUIT, 1.0, 1.05, false, true},
    // the warper: purple robe, pointed hood, gold trim
    {R(0x281838, 0x3c2450, 0x503068, 0x704890), R(0x3c1858, 0x602888, 0x8c48b8, 0xc080e8),
     R(0x3c1858, 0x602888, 0x8c48b8, 0xc080e8), R(0x3c1858, 0x602888, 0x8c48b8, 0xc080e8),
     R(0x281038, 0x3c1858, 0x5a2880, 0x8040a8), R(0xa07010, 0xe0b030, 0xf8e070, 0xfffad0), HOOD, ROBE, 1.0, 1.0, false,
     false},
    // partner of character 0: long black hair, pink dress, tiara
    {SKIN, R(0x141024, 0x282040, 0x40345c, 0x605080), R(0xb03070, 0xe05898, 0xf898c8, 0xffd8ec),
     R(0xb03070, 0xe05898, 0xf898c8, 0xffd8ec), R(0x802050, 0xb03070, 0xe05898, 0xf898c8),
     R(0xb08010, 0xf0c830, 0xfff080, 0xffffff), LONG_HAIR, DRESS, 1.0, 0.85, false, false},
    // partner of character 1: orange hair under a cap, white coat
    {SKIN, R(0x983810, 0xd86020, 0xf89048, 0xffc890), R(0x8088a0, 0xc0c8d8, 0xe8ecf4, 0xffffff),
     R(0x283860, 0x3c5088, 0x5870b0, 0x88a0d8), R(0x302020, 0x4c3030, 0x6c4848, 0x906868),
     R(0x186090, 0x2888c8, 0x58b0f0, 0xa8dcff), CAP, SUIT, 1.0, 0.95, false, false},
    // the brute: huge shoulders, tan skin, red mohawk, spiked pads
    {R(0x804020, 0xc07038, 0xe8a060, 0xffd090), R(0x901010, 0xd02020, 0xf05040, 0xff9080),
     R(0x3c3040, 0x5c4c60, 0x807088, 0xa898b0), R(0x501818, 0x782828, 0xa03c38, 0xc86058),
     R(0x2c1c10, 0x48301c, 0x684830, 0x906848), R(0x7c7888, 0xb0acbc, 0xe0dcea, 0xffffff), MOHAWK, BULKY, 0.85, 1.4,
     false, false},
};

const Look& look_of(int row) {
    const int last = int(std::size(LOOKS)) - 1;
    return LOOKS[row >= 0 && row < last ? row : last];
}

// Positive x is the way the figure faces, and near means the side toward the viewer. The values
// are whole-figure pixels that are not multiplied by the scale u, so larger figures take steps of
// the same size.
struct Pose {
    // foot and hand offsets (x from the body's centre, y from the rest height)
    double near_foot_x, far_foot_x, near_knee_bend, far_knee_bend;
    double near_hand_x, far_hand_x;
    double near_lift, far_lift;
};

// B and C are the same step with near and far exchanged. Each hand swings against the foot on its
// own side: in B the near foot is at 6.5 and the near hand at -4.5. The foot that trails is the
// one lifted by 1. Any other letter gives the standing pose.
Pose side_pose(char img) {
    if (img == 'B') return {6.5, -5.5, 0.5, 2.5, -4.5, 4.5, 0, 1};
    if (img == 'C') return {-5.5, 6.5, 2.5, 0.5, 4.5, -4.5, 1, 0};
    return {1.5, -1.0, 1, 1, 0.5, -0.5, 0, 0};
}

// Canvas and look are held by reference, so both have to outlive the frame. The measurements are
// worked out once in paint_figure, and the drawing routines below only read them.
struct Frame {
    Canvas& k;
    const Look& L;
    double cx, top, bottom, u;   // u: scale, 1.0 for a 43-pixel figure
    double head_r, head_y, shoulder_y, hip_y;
};

// Faces keep to the lighter shades, so they do not look stubbled.
Ramp face_ramp(const Ramp& r) { return Ramp{{r.c[1], r.c[1], r.c[2], r.c[2]}}; }

// Moves the ramp one step toward dark: the old second and third shades become the two lightest and
// the old highlight is dropped. Limbs on the far side use this, so they fall back behind the body.
Ramp dim(const Ramp& r) { return Ramp{{darker(r.c[0], 0.8), darker(r.c[0], 1.0), r.c[1], r.c[2]}}; }

// Draws the head facing right, and the left view comes from the flip in paint_figure. The shapes
// are multiples of the radius r around the head's centre, so a look with a larger head gets larger
// hair with it.
void draw_head_side(Frame& f, bool facing) {
    const Look& L = f.L;
    double hx = f.cx + 0.5, hy = f.head_y, r = f.head_r;
    if (L.hair_style == HOOD) {   // a pointed hood, its tip hanging back
        shade_polygon(f.k,
                      {hx + r * 1.15, hy + r * 0.95, hx + r * 1.2, hy - r * 0.4, hx + r * 0.3, hy - r * 1.35,
                       hx - r * 1.5, hy - r * 1.7, hx - r * 1.0, hy - r * 0.7, hx - r * 1.25, hy + r * 0.95},
                      L.hair);
        shade_ellipse(f.k, hx + r * 0.25, hy + r * 0.1, r * 0.7, r * 0.75, L.skin);
        // The eye is a bright pixel with a darker one behind it, set after the face so that they
        // stay visible.
        f.k.set(int(hx + r * 0.55), int(hy), rgb(0xfff060));
        f.k.set(int(hx + r * 0.55) - 1, int(hy), rgb(0xffc020));
        fill_rect(f.k, int(hx - r * 1.1), int(hy + r * 0.75), int(hx + r * 1.15), int(hy + r * 0.95) + 1,
                  L.accent.c[2]);
        return;
    }
    // The bare head comes first, the hair or headgear covers part of it, and the eye is set last,
    // so a low fringe cannot hide it.
    shade_ellipse(f.k, hx, hy, r, r * 1.02, face_ramp(L.skin));
    // hair or headgear
    switch (L.hair_style) {
    case SPIKY:
        shade_polygon(f.k, {hx - r * 1.05, hy + r * 0.2,  hx - r * 1.5, hy - r * 0.5, hx - r * 0.8, hy - r * 0.85,
                            hx - r * 0.7,  hy - r * 1.4,  hx,           hy - r * 1.0, hx + r * 0.4, hy - r * 1.45,
                            hx + r * 0.7,  hy - r * 0.9,  hx + r * 1.2, hy - r * 0.7, hx + r * 0.9, hy - r * 0.2,
                            hx + r * 0.1,  hy - r * 0.35, hx - r * 0.2, hy + r * 0.3},
                      L.hair);
        break;
    case TWIN_TAILS:
        shade_ellipse(f.k, hx - r * 0.3, hy - r * 0.5, r * 0.95, r * 0.62, L.hair);
        shade_ellipse(f.k, hx - r * 0.95, hy + r * 0.1, r * 0.4, r * 0.6, L.hair);
        // The goggles are a band across the hair with a single light pixel toward the front as a
        // glint. They have to follow the hair ellipses, which cover the same rows.
        fill_rect(f.k, int(hx - r * 0.9), int(hy - r * 0.75), int(hx + r * 0.95), int(hy - r * 0.45), L.accent.c[1]);
        f.k.set(int(hx + r * 0.5), int(hy - r * 0.65), L.accent.c[3]);
        break;
    case HELMET:
        shade_ellipse(f.k, hx - r * 0.1, hy - r * 0.2, r * 1.12, r * 0.95, L.hair);
        // The visor covers the place of the eye and reaches slightly past the face. This is why
        // the helmet is left out of the eye drawing further down.
        fill_rect(f.k, int(hx - r * 0.2), int(hy - r * 0.1), int(hx + r * 1.15), int(hy + r * 0.35) + 1, L.accent.c[1]);
        f.k.set(int(hx + r * 0.7), int(hy), L.accent.c[3]);
        break;
    case LONG_HAIR:
        shade_ellipse(f.k, hx - r * 0.3, hy - r * 0.45, r * 1.0, r * 0.65, L.hair);
        shade_ellipse(f.k, hx - r * 0.65, hy + r * 0.1, r * 0.5, r * 0.8, L.hair);
        fill_rect(f.k, int(hx - r * 0.2), int(hy - r * 1.15), int(hx + r * 0.5), int(hy - r * 0.85), L.accent.c[2]);
        break;
    case CAP:
        shade_ellipse(f.k, hx - r * 0.15, hy - r * 0.4, r * 1.0, r * 0.7, L.accent);
        // The brim runs forward to 1.6 times the radius, well beyond the face, and so shows which
        // way the figure looks.
        fill_rect(f.k, int(hx + r * 0.2), int(hy - r * 0.35), int(hx + r * 1.6), int(hy - r * 0.1) + 1, L.accent.c[0]);
        shade_ellipse(f.k, hx - r * 0.85, hy + r * 0.1, r * 0.35, r * 0.5, L.hair);
        break;
    case MOHAWK:
        shade_polygon(f.k,
                      {hx - r * 0.9, hy - r * 0.4, hx - r * 0.6, hy - r * 1.5, hx + r * 0.4, hy - r * 1.6, hx + r * 0.5,
                       hy - r * 0.8},
                      L.hair);
        break;
    default: break;
    }
    // the face: one eye toward the facing side, and the mouth
    if (L.hair_style != HELMET) {
        // The eye is two pixels tall at any scale, halfway between the centre and the front of the
        // face. The mohawk adds a reddish pixel above it as a brow.
        int ex = int(hx + r * 0.5), ey = int(hy + r * 0.05);
        f.k.set(ex, ey, rgb(0x181020));
        f.k.set(ex, ey - 1, rgb(0x181020));
        if (L.hair_style == MOHAWK) f.k.set(ex, ey - 2, rgb(0x601010));
    }
    (void)facing;
}

// The hood hides the head: only the face shows in it, its eyes glowing.
void hood_front(Frame& f, bool back) {
    const Look& L = f.L;
    double hx = f.cx, hy = f.head_y, r = f.head_r;
    shade_polygon(f.k,
                  {hx - r * 1.2, hy + r * 1.0, hx - r * 1.1, hy - r * 0.5, hx, hy - r * 2.0, hx + r * 1.1, hy - r * 0.5,
                   hx + r * 1.2, hy + r * 1.0},
                  L.hair);
    if (!back) {
        shade_ellipse(f.k, hx, hy + r * 0.15, r * 0.75, r * 0.75, L.skin);
        f.k.set(int(hx - r * 0.35), int(hy), rgb(0xfff060));
        f.k.set(int(hx + r * 0.35), int(hy), rgb(0xfff060));
    }
    fill_rect(f.k, int(hx - r * 1.2), int(hy + r * 0.8), int(hx + r * 1.2) + 1, int(hy + r * 1.0) + 1, L.accent.c[2]);
}

// The hair over a bare head, seen from the front (back: from behind).
void spiky_front(Frame& f, bool back) {
    const Look& L = f.L;
    double hx = f.cx, hy = f.head_y, r = f.head_r;
    if (back) shade_ellipse(f.k, hx, hy - r * 0.05, r * 1.05, r * 1.0, L.hair);
    double temple_y = hy + (back ? r * 0.8 : r * 0.1);   // behind, the spikes cover the nape
    shade_polygon(f.k,
                  {hx - r * 1.1,  temple_y,     hx - r * 1.35, hy - r * 0.7, hx - r * 0.6, hy - r * 0.8,  hx - r * 0.45,
                   hy - r * 1.45, hx,           hy - r * 0.95, hx + r * 0.5, hy - r * 1.5, hx + r * 0.65, hy - r * 0.8,
                   hx + r * 1.35, hy - r * 0.7, hx + r * 1.1,  temple_y,     hx + r * 0.5, hy - r * 0.3,  hx - r * 0.5,
                   hy - r * 0.3},
                  L.hair);
}

void twin_tails_front(Frame& f, bool back) {
    const Look& L = f.L;
    double hx = f.cx, hy = f.head_y, r = f.head_r;
    shade_ellipse(f.k, hx, hy - (back ? 0 : r * 0.5), r * 1.08, back ? r * 1.05 : r * 0.62, L.hair);
    if (back) return;
    fill_rect(f.k, int(hx - r * 0.9), int(hy - r * 0.75), int(hx + r * 0.9) + 1, int(hy - r * 0.4), L.accent.c[1]);
    f.k.set(int(hx - r * 0.4), int(hy - r * 0.65), L.accent.c[3]);
    f.k.set(int(hx + r * 0.4), int(hy - r * 0.65), L.accent.c[3]);
}

void helmet_front(Frame& f, bool back) {
    const Look& L = f.L;
    double hx = f.cx, hy = f.head_y, r = f.head_r;
    shade_ellipse(f.k, hx, hy - r * 0.2, r * 1.15, r * 0.98, L.hair);
    if (back) return;
    fill_rect(f.k, int(hx - r * 0.85), int(hy - r * 0.1), int(hx + r * 0.85) + 1, int(hy + r * 0.35) + 1,
              L.accent.c[1]);
    f.k.set(int(hx - r * 0.4), int(hy), L.accent.c[3]);
}

void long_hair_front(Frame& f, bool back) {
    const Look& L = f.L;
    double hx = f.cx, hy = f.head_y, r = f.head_r;
    shade_ellipse(f.k, hx, hy - (back ? 0 : r * 0.5), r * 1.1, back ? r * 1.05 : r * 0.6, L.hair);
    if (!back) {   // locks framing the face
        fill_rect(f.k, int(hx - r * 1.05), int(hy - r * 0.4), int(hx - r * 0.6) + 1, int(hy + r * 0.9), L.hair.c[1]);
        fill_rect(f.k, int(hx + r * 0.6), int(hy - r * 0.4), int(hx + r * 1.05) + 1, int(hy + r * 0.9), L.hair.c[1]);
    }
    fill_rect(f.k, int(hx - r * 0.5), int(hy - r * 1.15), int(hx + r * 0.5) + 1, int(hy - r * 0.85), L.accent.c[2]);
}

void cap_front(Frame& f, bool back) {
    const Look& L = f.L;
    double hx = f.cx, hy = f.head_y, r = f.head_r;
    shade_ellipse(f.k, hx, hy - r * 0.45, r * 1.05, r * 0.68, L.accent);
    if (back)
        shade_ellipse(f.k, hx, hy + r * 0.3, r * 0.9, r * 0.5, L.hair);
    else
        fill_rect(f.k, int(hx - r * 0.9), int(hy - r * 0.35), int(hx + r * 0.9) + 1, int(hy - r * 0.1) + 1,
                  L.accent.c[0]);
}

void mohawk_front(Frame& f, bool) {
    double hx = f.cx, hy = f.head_y, r = f.head_r;
    shade_rect(f.k, int(hx - r * 0.3), int(hy - r * 1.55), int(hx + r * 0.3) + 1, int(hy - r * 0.5), f.L.hair);
}

// By hair style; the hood draws the whole head.
using HeadFront = void (*)(Frame& f, bool back);
const HeadFront HEAD_FRONT[] = {spiky_front,     twin_tails_front, helmet_front, hood_front,
                                long_hair_front, cap_front,        mohawk_front};
static_assert(std::size(HEAD_FRONT) == MOHAWK + 1, "one painter for each hair style");

// Two eyes and the mouth on a bare head seen from the front.
void face_front(Frame& f) {
    const Look& L = f.L;
    double hx = f.cx, hy = f.head_y, r = f.head_r;
    int ey = int(hy + r * 0.25);
    int dx = std::max(1, int(std::lround(r * 0.42)));
    for (int s : {-1, 1}) {
        f.k.set(int(hx) + s * dx - (s < 0 ? 1 : 0), ey, rgb(0x181020));
        f.k.set(int(hx) + s * dx - (s < 0 ? 1 : 0), ey - 1, rgb(0x181020));
    }
    if (L.hair_style == MOHAWK) {   // a scowl
        f.k.set(int(hx) - dx - 1, ey - 2, rgb(0x601010));
        f.k.set(int(hx) + dx, ey - 2, rgb(0x601010));
    }
    f.k.set(int(hx), int(hy + r * 0.62), L.skin.c[0]);
}

void draw_head_front(Frame& f, bool back) {
    const Look& L = f.L;
    double hx = f.cx, hy = f.head_y, r = f.head_r;
    if (L.hair_style != HOOD) {
        if (L.hair_style == TWIN_TAILS) {   // the tails hang behind the head
            shade_ellipse(f.k, hx - r * 1.45, hy + r * 0.35, r * 0.55, r * 1.0, L.hair);
            shade_ellipse(f.k, hx + r * 1.45, hy + r * 0.35, r * 0.55, r * 1.0, L.hair);
        }
        shade_ellipse(f.k, hx, hy, r, r * 1.02, face_ramp(L.skin));
    }
    HEAD_FRONT[L.hair_style](f, back);
    // the helmet's visor hides the face, as the hood has its own
    if (!back && L.hair_style != HELMET && L.hair_style != HOOD) face_front(f);
}

// Torso as a polygon from the shoulders to the hips (or the hem).
void draw_torso(Frame& f, double half_sh, double half_hip, double bottom, const Ramp& r) {
    // The corners go from the left shoulder across and around to the left hip. Callers pass a
    // bottom one pixel below the hips, so torso and legs overlap without a gap.
    shade_polygon(
        f.k,
        {f.cx - half_sh, f.shoulder_y, f.cx + half_sh, f.shoulder_y, f.cx + half_hip, bottom, f.cx - half_hip, bottom},
        r);
}

// Hair that hangs behind the body, drawn before it.
void draw_back_hair(Frame& f, bool side) {
    // Only two styles have hair that hangs behind the body. The front and back views of the twin
    // tails are missing from the tests here because draw_head_front draws both tails itself.
    const Look& L = f.L;
    double r = f.head_r;
    if (L.hair_style == LONG_HAIR) {
        if (side)
            shade_ellipse(f.k, f.cx - r * 0.6, f.head_y + r * 1.0, r * 0.8, r * 1.5, L.hair);
        else
            shade_ellipse(f.k, f.cx, f.head_y + r * 0.9, r * 1.2, r * 1.45, L.hair);
    }
    if (L.hair_style == TWIN_TAILS && side)
        shade_ellipse(f.k, f.cx - r * 1.1, f.head_y + r * 0.5, r * 0.55, r * 1.05, L.hair);
}

// A limb with a dark seam around it, so it reads over the body behind it.
void seamed_limb(Canvas& k, double x0, double y0, double x1, double y1, double thick, const Ramp& r) {
    // The dark stroke is 2 wider than the limb and so shows 1 pixel on each side. The parameters
    // have to stay the same as those of shade_limb, as paint_side picks one of the two through a
    // single function pointer.
    draw_line(k, x0, y0, x1, y1, thick + 2, OUTLINE);
    shade_limb(k, x0, y0, x1, y1, thick, r);
}

// The sizes of the limbs in one view, and where the feet stand.
struct Limbs {
    double leg, arm, foot_y, sh;   // sh: half the shoulders' width
};

const Ramp GUN = R(0x3c3c48, 0x686878, 0x9c9cb0, 0xe0e0f0);

bool robed(const Look& L) { return L.body == ROBE || L.body == DRESS; }

// ---- Seen from the side, facing right ----

Limbs side_limbs(const Frame& f) {
    double u = f.u;
    bool bulky = f.L.body == BULKY;
    return {bulky ? 5.0 * u : 4.3 * u, bulky ? 4.4 * u : 3.3 * u, f.bottom - 1.5, 4.3 * u * f.L.shoulder};
}

void side_leg(Frame& f, const Limbs& m, double fx, double bend, double lift, const Ramp& trouser, const Ramp& boot) {
    double u = f.u;
    double hx = f.cx + fx * 0.15, kx = f.cx + fx * 0.55 + bend, ky = (f.hip_y + m.foot_y) / 2 - lift;
    double ax = f.cx + fx, ay = m.foot_y - lift * 1.5;
    shade_limb(f.k, hx, f.hip_y, kx, ky, m.leg, trouser);
    shade_limb(f.k, kx, ky, ax, ay - 1.5, m.leg * 0.9, trouser);
    fill_rect(f.k, int(ax - 1.5 * u), int(ay - 2.5 * u), int(ax + 3 * u), int(ay) + 1, boot.c[1]);
    fill_rect(f.k, int(ax - 1.5 * u), int(ay - 2.5 * u), int(ax + 3 * u), int(ay - 1.8 * u), boot.c[2]);
}

// The near arm is seamed, so that it reads over the body behind it.
void side_arm(Frame& f, const Limbs& m, double hand_x, const Ramp& sleeve, bool cannon, bool seam) {
    double u = f.u;
    // a bulky chest pushes the arms to its front and back
    double off = f.L.body == BULKY ? (seam ? 4.0 * u : -3.0 * u) : 0;
    double sx = f.cx + off;
    double ex = sx + hand_x * 0.5, ey = f.shoulder_y + 5.5 * u;
    double hx = sx + hand_x, hy = f.shoulder_y + 10.5 * u;
    auto limb = seam ? seamed_limb : shade_limb;
    if (seam) draw_line(f.k, sx, f.shoulder_y + 1.2, ex, ey, m.arm + 2, OUTLINE);
    if (cannon) {   // the forearm is the gun, held level
        draw_line(f.k, ex, ey, f.cx + 8 * u, ey + 0.5, m.arm * 1.7 + 2, OUTLINE);
        shade_limb(f.k, f.cx, f.shoulder_y + 1.2, ex, ey, m.arm, sleeve);
        shade_limb(f.k, ex, ey, f.cx + 8 * u, ey + 0.5, m.arm * 1.7, GUN);
        fill_rect(f.k, int(f.cx + 8 * u), int(ey - 1), int(f.cx + 9.5 * u) + 1, int(ey + 2), rgb(0x100c10));
        f.k.set(int(f.cx + 8.5 * u), int(ey), rgb(0x90ff60));
    } else {
        shade_limb(f.k, sx, f.shoulder_y + 1.2, ex, ey, m.arm, sleeve);
        limb(f.k, ex, ey, hx, hy, m.arm * 0.9, sleeve);
        fill_circle(f.k, hx, hy + 0.5, m.arm * 0.55, f.L.skin.c[1]);
    }
}

// A robe or a dress down to the hem; under a dress only the feet show.
void side_robe(Frame& f, const Limbs& m, const Pose& p, char img) {
    const Look& L = f.L;
    double u = f.u;
    double hem = f.bottom - (L.body == ROBE ? 1.0 : 3.5 * u);
    double sway = img == 'B' ? 1.5 : img == 'C' ? -1.5 : 0;
    if (L.body == DRESS) {
        side_leg(f, m, p.near_foot_x * 0.4, 0, 0, L.skin, L.boots);
        side_leg(f, m, p.far_foot_x * 0.4, 0, 0, L.skin, L.boots);
    }
    shade_polygon(f.k,
                  {f.cx - m.sh * 0.8, f.shoulder_y, f.cx + m.sh * 0.8, f.shoulder_y, f.cx + 6.5 * u + sway, hem,
                   f.cx - 6.0 * u + sway, hem},
                  L.top);
    fill_rect(f.k, int(f.cx - 6.0 * u + sway), int(hem) - 1, int(f.cx + 6.5 * u + sway) + 1, int(hem) + 1,
              L.accent.c[1]);
}

// Torso, belt and the near leg.
void side_torso(Frame& f, const Limbs& m, const Pose& p) {
    const Look& L = f.L;
    double u = f.u;
    draw_torso(f, m.sh, 3.6 * u * (L.body == BULKY ? 1.1 : 1.0), f.hip_y + 1, L.top);
    fill_rect(f.k, int(f.cx - 3 * u), int(f.hip_y - 1), int(f.cx + 3.2 * u) + 1, int(f.hip_y + 1), L.boots.c[2]);
    side_leg(f, m, p.near_foot_x, p.near_knee_bend, p.near_lift, L.bottom, L.boots);
}

// The brute's barrel chest and spiked shoulder pad.
void side_chest(Frame& f) {
    const Look& L = f.L;
    double u = f.u;
    shade_ellipse(f.k, f.cx + 1.0, f.shoulder_y + 5.0 * u, 6.2 * u, 6.8 * u, L.top);
    fill_rect(f.k, int(f.cx - 4 * u), int(f.hip_y - 1), int(f.cx + 5 * u) + 1, int(f.hip_y + 1), L.boots.c[2]);
    shade_ellipse(f.k, f.cx + 0.5, f.shoulder_y + 1.5, 4.6 * u, 3.4 * u, L.accent);
    f.k.set(int(f.cx + 0.5), int(f.shoulder_y - 2.2 * u), L.accent.c[3]);
}

// The far side first, then the body, the head and the near arm.
void paint_side(Frame& f, char img) {
    const Look& L = f.L;
    double u = f.u;
    Pose p = side_pose(img);
    Limbs m = side_limbs(f);
    draw_back_hair(f, true);
    const Ramp& sleeve = L.body == BULKY ? L.skin : L.top;
    side_arm(f, m, p.far_hand_x, dim(sleeve), false, false);
    if (!robed(L)) side_leg(f, m, p.far_foot_x, -p.far_knee_bend, p.far_lift, dim(L.bottom), dim(L.boots));
    if (L.scarf)   // the scarf's tail flies behind
        shade_polygon(f.k,
                      {f.cx - 1, f.shoulder_y - 1, f.cx - 8 * u, f.shoulder_y + 1 + (img == 'B' ? 1 : 0), f.cx - 9 * u,
                       f.shoulder_y + 4, f.cx - 1, f.shoulder_y + 2.5},
                      L.accent);
    if (robed(L))
        side_robe(f, m, p, img);
    else
        side_torso(f, m, p);
    if (L.body == BULKY) side_chest(f);
    draw_head_side(f, true);
    if (L.scarf)
        fill_rect(f.k, int(f.cx - 2.5 * u), int(f.shoulder_y - 1.5), int(f.cx + 3 * u) + 1, int(f.shoulder_y + 1.5),
                  L.accent.c[1]);
    side_arm(f, m, p.near_hand_x, sleeve, L.cannon, true);
}

// ---- Seen from the front or from behind ----

Limbs front_limbs(const Frame& f) {
    double u = f.u;
    bool bulky = f.L.body == BULKY;
    return {bulky ? 4.8 * u : 4.2 * u, bulky ? 4.2 * u : 3.3 * u, f.bottom - 1.5, 5.4 * u * f.L.shoulder};
}

// side: -1 for the figure's right (the image's left), 1 for its left.
void front_leg(Frame& f, const Limbs& m, double side, double lift) {
    const Look& L = f.L;
    double u = f.u;
    const Ramp& trouser = robed(L) ? L.skin : L.bottom;
    double hx = f.cx + side * 2.2 * u, ax = f.cx + side * 2.8 * u, ay = m.foot_y - lift;
    double kx = f.cx + side * 2.6 * u, ky = (f.hip_y + m.foot_y) / 2 - lift * 0.9;
    shade_limb(f.k, hx, f.hip_y, kx, ky, m.leg, trouser);
    shade_limb(f.k, kx, ky, ax, ay - 2, m.leg * 0.9, trouser);
    fill_rect(f.k, int(ax - 2 * u), int(ay - 2.5 * u), int(ax + 2 * u) + 1, int(ay) + 1, L.boots.c[1]);
    fill_rect(f.k, int(ax - 2 * u), int(ay - 2.5 * u), int(ax + 2 * u) + 1, int(ay - 1.8 * u), L.boots.c[2]);
}

// A summoning figure raises both arms, a light in each hand.
void front_arm(Frame& f, const Limbs& m, double side, double swing, bool back, bool summon) {
    const Look& L = f.L;
    double u = f.u;
    double sx = f.cx + side * m.sh, sy = f.shoulder_y + 1.2;
    double hx, hy;
    if (summon) {
        hx = f.cx + side * (m.sh + 4 * u);
        hy = f.shoulder_y - 7 * u;
    } else {
        hx = f.cx + side * (m.sh + 1.0 * u);
        hy = f.shoulder_y + 10.5 * u + swing * 1.6 * u;
    }
    double ex = (sx + hx) / 2 + side * 0.8 * u, ey = (sy + hy) / 2;
    const Ramp& sleeve = L.body == BULKY ? L.skin : L.top;
    shade_limb(f.k, sx, sy, ex, ey, m.arm, sleeve);
    shade_limb(f.k, ex, ey, hx, hy, m.arm * 0.9, sleeve);
    if (!back) fill_circle(f.k, hx, hy + 0.5, m.arm * 0.55, L.skin.c[1]);
    if (summon) fill_circle(f.k, hx, hy - 2, 1.8 * u, L.accent.c[3]);
    if (L.cannon && side > 0) {
        shade_limb(f.k, ex, ey, hx, hy + 1, m.arm * 1.6, GUN);
        if (!back) fill_circle(f.k, hx, hy + 2.5, 1.2 * u, rgb(0x100c10));
        if (!back) f.k.set(int(hx), int(hy + 2.5), rgb(0x90ff60));
    }
}

// A robe or a dress with its trim; under a dress the legs show, lifted less.
void front_robe(Frame& f, const Limbs& m, char img, bool back, double lift_l, double lift_r) {
    const Look& L = f.L;
    double u = f.u;
    double hem = f.bottom - (L.body == ROBE ? 1.0 : 3.5 * u);
    double sway = img == 'B' ? 1.0 : img == 'C' ? -1.0 : 0;
    if (L.body == DRESS) {
        front_leg(f, m, -0.6, lift_l * 0.3);
        front_leg(f, m, 0.6, lift_r * 0.3);
    }
    shade_polygon(f.k,
                  {f.cx - m.sh * 0.85, f.shoulder_y, f.cx + m.sh * 0.85, f.shoulder_y, f.cx + 7.5 * u + sway, hem,
                   f.cx - 7.5 * u + sway, hem},
                  L.top);
    fill_rect(f.k, int(f.cx - 7.5 * u + sway), int(hem) - 1, int(f.cx + 7.5 * u + sway) + 1, int(hem) + 1,
              L.accent.c[1]);
    if (!back) fill_rect(f.k, int(f.cx), int(f.shoulder_y + 2), int(f.cx) + 1, int(hem) - 1, L.accent.c[1]);
}

void front_torso(Frame& f, const Limbs& m, bool back) {
    const Look& L = f.L;
    double u = f.u;
    draw_torso(f, m.sh, 4.0 * u * (L.body == BULKY ? 1.15 : 1.0), f.hip_y + 1, L.top);
    fill_rect(f.k, int(f.cx - 3.4 * u), int(f.hip_y - 1), int(f.cx + 3.4 * u) + 1, int(f.hip_y + 1), L.boots.c[2]);
    if (!back) f.k.set(int(f.cx), int(f.hip_y - 1), L.accent.c[3]);   // buckle
}

// The brute's barrel chest and a spiked pad on each shoulder.
void front_chest(Frame& f, const Limbs& m) {
    const Look& L = f.L;
    double u = f.u;
    shade_ellipse(f.k, f.cx, f.shoulder_y + 5.0 * u, m.sh * 0.95, 6.5 * u, L.top);
    fill_rect(f.k, int(f.cx - 4.4 * u), int(f.hip_y - 1), int(f.cx + 4.4 * u) + 1, int(f.hip_y + 1), L.boots.c[2]);
    shade_ellipse(f.k, f.cx - m.sh + 0.5, f.shoulder_y + 1, 3.2 * u, 2.8 * u, L.accent);
    shade_ellipse(f.k, f.cx + m.sh - 0.5, f.shoulder_y + 1, 3.2 * u, 2.8 * u, L.accent);
    f.k.set(int(f.cx - m.sh), int(f.shoulder_y - 2.5 * u), L.accent.c[3]);
    f.k.set(int(f.cx + m.sh), int(f.shoulder_y - 2.5 * u), L.accent.c[3]);
}

void paint_front(Frame& f, char img, bool back, bool summon) {
    const Look& L = f.L;
    double u = f.u;
    Limbs m = front_limbs(f);
    double lift_l = img == 'B' ? 4.0 * u : 0, lift_r = img == 'C' ? 4.0 * u : 0;
    double swing_l = img == 'B' ? -1.5 : img == 'C' ? 1.5 : 0;
    draw_back_hair(f, false);
    if (!robed(L)) {
        front_leg(f, m, -1, lift_l);
        front_leg(f, m, 1, lift_r);
    }
    front_arm(f, m, -1, swing_l, back, summon);
    front_arm(f, m, 1, -swing_l, back, summon);
    if (robed(L))
        front_robe(f, m, img, back, lift_l, lift_r);
    else
        front_torso(f, m, back);
    if (L.body == BULKY) front_chest(f, m);
    if (L.scarf) {
        fill_rect(f.k, int(f.cx - 3.5 * u), int(f.shoulder_y - 1.5), int(f.cx + 3.5 * u) + 1, int(f.shoulder_y + 1.5),
                  L.accent.c[1]);
        fill_rect(f.k, int(f.cx + 1.5 * u), int(f.shoulder_y + 1), int(f.cx + 3.2 * u) + 1, int(f.shoulder_y + 5 * u),
                  L.accent.c[2]);
    }
    draw_head_front(f, back);
}

}   // namespace

// "figure <row> <right|left|front|back> <A|B|C>"
void paint_figure(Canvas& c, const std::string&, const Args& a) {
    if (a.size() < 3) return;
    int row = std::stoi(a[0]);
    const std::string& view = a[1];
    char img = a[2].empty() ? 'A' : a[2][0];
    const Look& L = look_of(row);
    Canvas k(c.w, c.h);
    Frame f{k, L, c.w / 2.0, 1.0, double(c.h - 1), 0, 0, 0, 0, 0};
    double H = f.bottom - f.top;
    f.u = H / 43.0;
    f.head_r = 5.9 * f.u * L.head;
    if (L.hair_style == TWIN_TAILS || L.hair_style == SPIKY || L.hair_style == MOHAWK || L.hair_style == HOOD)
        f.top += f.head_r * (L.hair_style == HOOD ? 0.95 : 0.45);   // room for hair above the head
    f.head_y = f.top + f.head_r;
    f.shoulder_y = f.head_y + f.head_r + 1.5 * f.u;
    f.hip_y = f.shoulder_y + 11.5 * f.u;
    if (view == "front" || view == "back") {
        paint_front(f, img, view == "back", view == "front" && row == 3);
    } else {
        f.cx = c.w / 2.0 - 0.5;
        paint_side(f, img);
    }
    outline(k);
    if (view == "left") k = flip_x(k);
    paste(c, k, 0, 0);
}

}   // namespace art
