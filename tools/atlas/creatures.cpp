// Enemies, items and projectiles. Each is drawn facing right (or upright)
// and mirrored where the atlas wants the other side.
#include <cmath>

#include "tools/atlas/painters.h"

namespace art {

namespace {

// Compares whole words, so the place of a word in the list is free and an empty list gives false.
bool has(const Args& a, const char* w) {
    for (const std::string& s : a)
        if (s == w) return true;
    return false;
}

// Takes the first argument that begins with a digit, so the number may stand before or after words
// such as "left". With no such argument the result is 0, which makes frame 0 the default. A
// leading minus sign is not a digit, so "-1" is passed over.
int frame_of(const Args& a) {
    for (const std::string& s : a)
        if (!s.empty() && s[0] >= '0' && s[0] <= '9') return std::stoi(s);
    return 0;
}

// The pupil moves sideways by look * r * 0.35: with r 6 and look 1 it sits 2.1 pixels to the
// right, and look 0 centres it. The white glint is set last so that neither circle can cover it.
void eye(Canvas& k, double x, double y, double r, Rgba white, Rgba pupil, double look) {
    fill_circle(k, x, y, r, white);
    fill_circle(k, x + look * r * 0.35, y + r * 0.1, r * 0.5, pupil);
    k.set(int(x - r * 0.35), int(y - r * 0.4), rgb(0xffffff));
}

// Works backwards: for each target pixel it finds the source pixel that lands there, so the turned
// image has no holes. Positive degrees turn clockwise on screen, since y grows downwards. The two
// canvases must be different ones, because a shared canvas would be read after parts of it had
// been overwritten.
void rotate_into(Canvas& dst, const Canvas& src, double deg) {
    double a = deg * 3.14159265 / 180, cs = std::cos(a), sn = std::sin(a);
    double cx = src.w / 2.0, cy = src.h / 2.0;
    for (int y = 0; y < dst.h; ++y)
        for (int x = 0; x < dst.w; ++x) {
            // The 0.5 measures from pixel centres. In a quarter turn between equal square canvases
            // each sample then falls about half a pixel from the next floor step, so the rounded
            // pi cannot push it into a neighbour and pixels map one to one.
            double dx = x + 0.5 - dst.w / 2.0, dy = y + 0.5 - dst.h / 2.0;
            double sx = cs * dx + sn * dy + cx, sy = -sn * dx + cs * dy + cy;
            // A plain cast would round -0.4 to 0 and smear the first row or column outwards, while
            // floor gives -1, which is outside the source.
            dst.set(x, y, src.get(int(std::floor(sx)), int(std::floor(sy))));
        }
}

}   // namespace

// Walker: a round shelled crawler with a big eye; ceiling images hang upside down.
void paint_walker(Canvas& c, const std::string&, const Args& a) {
    // Both words only affect the flips at the end, so everything in between is drawn facing right
    // and upright.
    bool left = has(a, "left"), ceiling = has(a, "ceiling");
    int f = frame_of(a);
    Canvas k(40, 40);
    Ramp leg = ramp(0x803810, 0xc06020, 0xe89040, 0xffc070);
    // Any nonzero frame gives the second stride. Neighbouring legs lean opposite ways: frame 0
    // puts the feet at x 8, 23 and 26, the other frame at 14, 17 and 32.
    double sw = f ? 3 : -3;
    for (int i = 0; i < 3; ++i) {
        double x = 11 + i * 9;
        double s = (i % 2 ? -sw : sw);
        shade_limb(k, x, 28, x + s, 36, 3, leg);
        fill_rect(k, int(x + s) - 2, 35, int(x + s) + 3, 37, leg.c[0]);
    }
    // The shell reaches down to y 33 and the legs start at y 28, so drawing it after them hides
    // the hip ends.
    shade_ellipse(k, 19, 21, 15, 12, ramp(0x1c3c90, 0x3064c8, 0x5898f0, 0xb8e0ff));   // shell
    fill_ellipse(k, 19, 29, 13, 3.5, rgb(0xe8c890));                                  // belly rim
    // shell spots
    fill_circle(k, 13, 15, 2.4, rgb(0xf8d050));
    fill_circle(k, 21, 12, 2.0, rgb(0xf8d050));
    fill_circle(k, 16, 22, 1.6, rgb(0xf8d050));
    // head in front with a big eye
    shade_ellipse(k, 32, 22, 6.5, 6.5, ramp(0x804020, 0xd08040, 0xf0b060, 0xffe0a0));
    // Eye and head lie on the right of the 40-pixel canvas, which is what makes the unflipped
    // image face right.
    eye(k, 33, 21, 3.6, rgb(0xffffff), rgb(0xc01818), 1);
    // mandible
    k.set(37, 26, rgb(0xfff0d0));
    k.set(36, 27, rgb(0xfff0d0));
    // The outline is made once all parts are down, so it works on one joined shape and not on each
    // part.
    outline(k);
    // The two flips are independent, and together they amount to a half turn. Flipping after the
    // outline keeps the mirrored images exact copies.
    if (left) k = flip_x(k);
    if (ceiling) k = flip_y(k);
    paste(c, k, 0, 0);
}

// Homing flyer: a one-eyed bat with wide wings.
void paint_flyer(Canvas& c, const std::string&, const Args& a) {
    bool left = has(a, "left");
    // The drawing takes its size from the target and places everything around cx and cy. Only the
    // direction is read, so a frame number changes nothing here.
    Canvas k(c.w, c.h);
    Ramp wing = ramp(0x301848, 0x502870, 0x7848a0, 0xa878d0);
    double cx = c.w / 2.0, cy = c.h / 2.0 + 2;
    // wings: two fans of ribs with membrane
    for (int side = -1; side <= 1; side += 2) {
        // The side factor of -1 or 1 mirrors the x offsets, so one list of points serves both
        // wings. It also reverses the winding of the polygon, so the fill has to cope with either
        // direction.
        std::vector<double> poly = {
            cx,     cy - 2,         cx + side * 23, cy - 20,       cx + side * 22, cy - 6, cx + side * 24,
            cy + 2, cx + side * 15, cy + 3,         cx + side * 8, cy + 8};
        shade_polygon(k, poly, wing);
        draw_line(k, cx, cy - 2, cx + side * 23, cy - 20, 1.3, wing.c[3]);
    }
    // The body goes over the wings and hides the place where they meet at cx.
    shade_ellipse(k, cx, cy, 12, 13, ramp(0x146058, 0x209080, 0x40c0a0, 0x90f0d0));
    // ears
    fill_polygon(k, {cx - 9, cy - 8, cx - 6, cy - 19, cx - 2, cy - 11}, rgb(0x209080));
    fill_polygon(k, {cx + 9, cy - 8, cx + 6, cy - 19, cx + 2, cy - 11}, rgb(0x209080));
    // Ears and claws are symmetric. The direction shows in the eye, 3 pixels right of centre, and
    // in the fangs, whose middle is 2.5 pixels to the right.
    eye(k, cx + 3, cy - 2, 6, rgb(0xfff8e0), rgb(0xd01830), 1);
    // fangs
    fill_polygon(k, {cx - 2, cy + 7, cx + 1, cy + 7, cx - 0.5, cy + 11}, rgb(0xffffff));
    fill_polygon(k, {cx + 4, cy + 7, cx + 7, cy + 7, cx + 5.5, cy + 11}, rgb(0xffffff));
    // claws
    shade_limb(k, cx - 4, cy + 11, cx - 6, cy + 19, 2.5, ramp(0x806020, 0xc09030, 0xe8c060, 0xfff0a0));
    shade_limb(k, cx + 4, cy + 11, cx + 6, cy + 19, 2.5, ramp(0x806020, 0xc09030, 0xe8c060, 0xfff0a0));
    outline(k);
    if (left) k = flip_x(k);
    paste(c, k, 0, 0);
}

// Hoppers: variant 0 a crouching frog, variant 1 a robot on a spring.
void paint_hopper(Canvas& c, const std::string&, const Args& a) {
    bool left = has(a, "left");
    // The number picks the creature here and not an animation step: 0 or no number gives the frog,
    // any other the robot.
    int v = frame_of(a);
    // Only x follows the canvas, through cx. The y values are fixed and reach down to 87, so the
    // target has to be at least that tall to show the feet or the base plate.
    Canvas k(c.w, c.h);
    double cx = c.w / 2.0;
    if (v == 0) {
        Ramp skin = ramp(0x2c6820, 0x48a030, 0x78d048, 0xc0f080);
        // back legs folded
        shade_ellipse(k, cx - 20, 70, 15, 12, skin);
        shade_limb(k, cx - 28, 80, cx - 8, 84, 6, skin);
        // The body covers the inner part of the folded back legs, while the front leg comes after
        // body and belly so that it stands in front of both.
        shade_ellipse(k, cx + 4, 52, 30, 28, skin);            // body
        fill_ellipse(k, cx + 10, 62, 20, 16, rgb(0xf0e090));   // belly
        fill_ellipse(k, cx + 10, 66, 17, 10, rgb(0xe0c870));
        // front legs
        shade_limb(k, cx + 18, 66, cx + 24, 84, 5, skin);
        fill_ellipse(k, cx + 27, 84, 6, 2.5, skin.c[2]);
        // eyes on top
        shade_ellipse(k, cx + 2, 26, 10, 10, skin);
        shade_ellipse(k, cx + 22, 26, 10, 10, skin);
        // Each eyeball sits one pixel right of its socket, at cx + 3 against cx + 2, and the pupil
        // moves further right, so the frog looks where it faces.
        eye(k, cx + 3, 26, 6.5, rgb(0xfff8c0), rgb(0x181018), 1);
        eye(k, cx + 23, 26, 6.5, rgb(0xfff8c0), rgb(0x181018), 1);
        // mouth
        draw_line(k, cx + 14, 46, cx + 32, 42, 1.5, rgb(0x1c3410));
        // spots
        fill_circle(k, cx - 12, 44, 3, skin.c[0]);
        fill_circle(k, cx - 4, 36, 2.2, skin.c[0]);
    } else {
        Ramp steel = ramp(0x5a5068, 0x9088a8, 0xc8c0dc, 0xffffff);
        Ramp paint = ramp(0x901818, 0xd03028, 0xf07050, 0xffc0a0);
        // the spring
        for (int i = 0; i < 6; ++i) {
            // Six strokes start at y 58, 63 and so on to 83, each dropping 3 pixels from left to
            // right, which reads as the front of a coil. The plate and the head box are drawn
            // later and cover the two ends of the spring.
            double y = 58 + i * 5;
            shade_limb(k, cx - 14, y, cx + 14, y + 3, 3.2, steel);
        }
        shade_rect(k, int(cx) - 18, 82, int(cx) + 18, 87, steel);
        // the head box
        shade_rect(k, int(cx) - 26, 14, int(cx) + 26, 58, paint);
        // The visor runs from 16 left to 24 right of the centre, and the glowing slit lies wholly
        // to the right. These offsets turn an otherwise square head to the right.
        shade_rect(k, int(cx) - 16, 24, int(cx) + 24, 40, ramp(0x102030, 0x183048, 0x285070, 0x60a0d0));   // visor
        fill_rect(k, int(cx) + 8, 28, int(cx) + 18, 34, rgb(0xffe040));   // eye slit glowing
        fill_rect(k, int(cx) + 10, 29, int(cx) + 16, 33, rgb(0xffffff));
        // antenna
        draw_line(k, cx - 12, 14, cx - 16, 4, 1.5, steel.c[1]);
        fill_circle(k, cx - 16, 4, 3, rgb(0xffe040));
        // bolts
        for (int bx : {-21, 19}) fill_circle(k, cx + bx, 50, 1.8, steel.c[3]);
    }
    outline(k);
    if (left) k = flip_x(k);
    paste(c, k, 0, 0);
}

// Riser (also the rising pillar): a tall stone serpent with a glowing eye.
void paint_riser(Canvas& c, const std::string&, const Args& a) {
    bool left = has(a, "left");
    Canvas k(c.w, c.h);
    Ramp stone = ramp(0x6a3818, 0xa85c28, 0xd89048, 0xf8c880);
    double cx = c.w / 2.0;
    for (int i = 0; i < 5; ++i) {   // segments from the bottom up
        // The centres run from y 82 up to 22 and the half width shrinks from 19 to 15.8. Each
        // segment is 18 tall but only 15 above the last, so it overlaps the one below by 3 and
        // leaves no gap. The sine shifts the segments by up to 2 pixels for a slight bend.
        double y = 82 - i * 15, r = 19 - i * 0.8;
        shade_ellipse(k, cx + std::sin(i * 0.9) * 2, y, r, 9, stone);
        // The crease lies 3 below the segment's centre, while the next segment up ends 6 above
        // that centre, so it is not painted over.
        draw_line(k, cx - r * 0.6, y + 3, cx + r * 0.6, y + 3, 1.2, stone.c[0]);
    }
    shade_ellipse(k, cx + 2, 18, 20, 15, stone);                        // head
    // The horn tips have y values of -2 and -3, above the top edge, so the polygon fill has to
    // accept points outside the canvas.
    fill_polygon(k, {cx - 14, 8, cx - 8, -2, cx - 4, 8}, stone.c[2]);   // horns
    fill_polygon(k, {cx + 2, 6, cx + 8, -3, cx + 11, 7}, stone.c[2]);
    eye(k, cx + 10, 16, 5, rgb(0xfff080), rgb(0xd02000), 1);
    // jaw with teeth
    fill_polygon(k, {cx + 2, 26, cx + 22, 22, cx + 20, 30, cx + 4, 31}, rgb(0x3a1408));
    for (int t = 0; t < 3; ++t) fill_rect(k, int(cx) + 6 + t * 5, 25, int(cx) + 8 + t * 5, 28, rgb(0xfff8e0));
    // glowing cracks
    draw_line(k, cx - 8, 44, cx - 2, 54, 1.2, rgb(0xffd040));
    draw_line(k, cx + 6, 62, cx + 10, 72, 1.2, rgb(0xffd040));
    outline(k);
    if (left) k = flip_x(k);
    paste(c, k, 0, 0);
}

// Bobber: a floating jelly with a dome and hanging tendrils.
void paint_bobber(Canvas& c, const std::string&, const Args&) {
    Canvas k(c.w, c.h);
    double cx = c.w / 2.0;
    Ramp jelly = ramp(0x902868, 0xd04898, 0xf088c8, 0xffd0f0);
    for (int i = 0; i < 6; ++i) {
        // The roots run from cx - 25 to cx + 25 in steps of 10. Even tendrils bulge 3 pixels left
        // at y 46 and odd ones 3 right, and both come back under their root at y 56.
        double x = cx - 25 + i * 10;
        double s = (i % 2 ? 3 : -3);
        shade_limb(k, x, 34, x + s, 46, 4, jelly);
        shade_limb(k, x + s, 46, x, 56, 3, jelly);
    }
    shade_ellipse(k, cx, 26, 38, 22, jelly);
    // This has to stay between the dome and the rim: it overwrites rows of the dome and the
    // tendrils behind it, and the rim ellipse is then painted across the same rows. After the rim
    // it would wipe that out as well.
    fill_rect(k, int(cx) - 38, 30, int(cx) + 39, 38, Rgba{});
    shade_ellipse(k, cx, 32, 36, 6, ramp(0x701850, 0xa83078, 0xd05898, 0xf098c8));
    fill_ellipse(k, cx - 14, 14, 8, 4, rgb(0xfff0ff));
    // A look of 0 keeps both pupils centred. The jelly has no facing side, which is why the
    // arguments are ignored.
    eye(k, cx - 10, 25, 5, rgb(0xffffff), rgb(0x301040), 0);
    eye(k, cx + 10, 25, 5, rgb(0xffffff), rgb(0x301040), 0);
    outline(k);
    paste(c, k, 0, 0);
}

// A carved stone block with a face: three make the tumbling pillar.
void paint_pillar_block(Canvas& c, const std::string&, const Args&) {
    Canvas k(c.w, c.h);
    // The block and its bands follow the canvas size, but the face below has fixed coordinates
    // centred on x 30, so it sits in the middle only when the target is 60 wide.
    shade_rect(k, 2, 2, c.w - 2, c.h - 2, ramp(0x4c4458, 0x787088, 0xa8a0b8, 0xd8d0e8));
    Ramp band = ramp(0x7a4818, 0xb87028, 0xe8a848, 0xffe090);
    shade_rect(k, 2, 4, c.w - 2, 10, band);
    shade_rect(k, 2, c.h - 10, c.w - 2, c.h - 4, band);
    // the face
    fill_rect(k, 14, 20, 24, 28, rgb(0x201828));
    fill_rect(k, 36, 20, 46, 28, rgb(0x201828));
    fill_rect(k, 17, 22, 21, 26, rgb(0xff4020));
    fill_rect(k, 39, 22, 43, 26, rgb(0xff4020));
    fill_rect(k, 18, 36, 42, 44, rgb(0x201828));
    // Four teeth, 3 wide and 6 apart, start at x 20, 26, 32 and 38 and so stay inside the mouth,
    // which spans 18 to 42.
    for (int t = 0; t < 4; ++t) fill_rect(k, 20 + t * 6, 36, 23 + t * 6, 39, rgb(0xe8e0f0));
    // Each brow drops from y 16 at its outer end to 18 at its inner end, which gives the frown.
    draw_line(k, 12, 16, 24, 18, 1.5, rgb(0x4c4458));
    draw_line(k, 36, 18, 48, 16, 1.5, rgb(0x4c4458));
    outline(k);
    paste(c, k, 0, 0);
}

// Dropper: the ring boss's armoured pod with a mortar mouth underneath.
void paint_dropper(Canvas& c, const std::string&, const Args&) {
    // The y values are fixed and reach 208, and the guns reach 78 pixels to each side of cx. A
    // target smaller than that would cut parts off.
    Canvas k(c.w, c.h);
    double cx = c.w / 2.0;
    Ramp hull = ramp(0x3c3458, 0x625a88, 0x9088b8, 0xd0c8f0);
    Ramp red = ramp(0x801020, 0xc02838, 0xf06060, 0xffb0a0);
    // rotor on top
    shade_rect(k, int(cx) - 6, 8, int(cx) + 6, 30, hull);
    shade_rect(k, int(cx) - 60, 4, int(cx) + 60, 12, ramp(0x504868, 0x8078a0, 0xb0a8d0, 0xe8e0ff));
    // the hull
    shade_ellipse(k, cx, 100, 70, 72, hull);
    // The red plate is smaller than the hull by 18 across and 22 up and down, which leaves a rim
    // of hull colour for the rivets.
    shade_ellipse(k, cx, 100, 52, 50, red);
    // the eye
    shade_ellipse(k, cx, 96, 26, 22, ramp(0xc0b090, 0xe8dcc0, 0xfff8e8, 0xffffff));
    fill_circle(k, cx + 4, 98, 11, rgb(0x202030));
    fill_circle(k, cx + 4, 98, 5, rgb(0xffd020));
    fill_circle(k, cx - 6, 88, 4, rgb(0xffffff));
    // side guns
    for (int s = -1; s <= 1; s += 2) {
        // The gun's centre is cast to int before the half width is applied, so both guns are
        // equally wide even when cx has a fraction.
        shade_rect(k, int(cx + s * 70) - 8, 90, int(cx + s * 70) + 8, 140, hull);
        fill_rect(k, int(cx + s * 70) - 5, 136, int(cx + s * 70) + 5, 146, rgb(0x18142a));
    }
    // the mortar mouth
    shade_rect(k, int(cx) - 26, 160, int(cx) + 26, 196, hull);
    shade_rect(k, int(cx) - 32, 194, int(cx) + 32, 208, ramp(0x2a2440, 0x4a4268, 0x7068a0, 0xa8a0d0));
    // The dark ellipse goes down first and the smaller glowing one on top, leaving a dark lip
    // around the fire.
    fill_ellipse(k, cx, 202, 22, 6, rgb(0x100c1c));
    fill_ellipse(k, cx, 202, 14, 3, rgb(0xff7020));
    // rivets
    for (int i = 0; i < 10; ++i) {
        // Ten rivets, 36 degrees apart, lie on an ellipse of 62 by 64, between the red plate and
        // the hull's edge. They come last because the first and the sixth touch the side guns.
        double ang = i * 6.28318 / 10;
        fill_circle(k, cx + std::cos(ang) * 62, 100 + std::sin(ang) * 64, 2.2, hull.c[3]);
    }
    outline(k);
    paste(c, k, 0, 0);
}

// A boulder, turned a quarter per frame; the left images turn the other way.
void paint_rock(Canvas& c, const std::string&, const Args& a) {
    bool left = has(a, "left");
    int f = frame_of(a);
    Canvas base(50, 50);
    std::vector<double> poly;
    // The fixed seed gives the same boulder on every call, so the frames differ only by their
    // turn. Another seed, or another order of draws, changes the shape in all of them.
    Rng r{uint64_t(23)};
    for (int i = 0; i < 11; ++i) {
        // Eleven corners stand about 33 degrees apart, each at its own distance: a draw of 0.5
        // gives a radius of 21.
        double ang = i * 6.28318 / 11, rad = 19 + r.unit() * 4;
        poly.push_back(25 + std::cos(ang) * rad);
        poly.push_back(25 + std::sin(ang) * rad);
    }
    shade_polygon(base, poly, ramp(0x5a4030, 0x8a6a50, 0xb89878, 0xe0c8a8));
    fill_circle(base, 18, 18, 6, rgb(0xb89878));
    fill_circle(base, 16, 16, 2.5, rgb(0xe0c8a8));
    draw_line(base, 26, 14, 33, 26, 1.4, rgb(0x3a2818));
    draw_line(base, 33, 26, 29, 36, 1.4, rgb(0x3a2818));
    draw_line(base, 14, 30, 22, 34, 1.2, rgb(0x3a2818));
    fill_circle(base, 33, 34, 3, rgb(0x6a5040));
    Canvas k(50, 50);
    // Frame 1 turns by 90 degrees, or by -90 for the left images. Frames 0 and 2 come out the same
    // for both directions, as half a turn either way is equal, so only 1 and 3 differ. The
    // highlights belong to the base and turn with the rock.
    rotate_into(k, base, (left ? -90.0 : 90.0) * f);
    // The outline is added after the turn, directly on the final pixels.
    outline(k);
    paste(c, k, 0, 0);
}

// Orbs 27 pixels across: "link" steel, "enemy" spiked red, "bullet" fireball,
// "shot" cyan plasma.
void paint_orb(Canvas& c, const std::string&, const Args& a) {
    Canvas k(c.w, c.h);
    double cx = c.w / 2.0, cy = c.h / 2.0;
    // The first word that matches wins, in the order of these tests, and an argument list with
    // none of the three gives the plasma ball.
    if (has(a, "link")) {
        shade_ellipse(k, cx, cy, 11.5, 11.5, ramp(0x405078, 0x7888b0, 0xb8c8e8, 0xffffff));
        draw_ring(k, cx, cy, 7.5, 8.6, rgb(0x607098));
        outline(k);
    } else if (has(a, "enemy")) {
        for (int i = 0; i < 8; ++i) {
            // The spikes are 45 degrees apart, and the start of 0.39, about half a step, keeps any
            // of them from pointing straight along an axis. Their bases lie at radius 8, under the
            // ball of radius 9.5 drawn next, so only the tips at 13 stick out.
            double ang = i * 0.785398 + 0.39;
            double tx = cx + std::cos(ang) * 13, ty = cy + std::sin(ang) * 13;
            fill_polygon(k,
                         {cx + std::cos(ang - 0.3) * 8, cy + std::sin(ang - 0.3) * 8, tx, ty,
                          cx + std::cos(ang + 0.3) * 8, cy + std::sin(ang + 0.3) * 8},
                         rgb(0xe8d8c0));
        }
        shade_ellipse(k, cx, cy, 9.5, 9.5, ramp(0x80101c, 0xc82030, 0xf06050, 0xffc0b0));
        fill_circle(k, cx + 1, cy + 1, 3.2, rgb(0x300810));
        fill_circle(k, cx + 1, cy + 1, 1.6, rgb(0xffe040));
        outline(k);
    } else if (has(a, "bullet")) {
        shade_ellipse(k, cx, cy, 11, 11, ramp(0xc03010, 0xf07818, 0xffc840, 0xffffff));
        fill_circle(k, cx - 1, cy - 1, 5.5, rgb(0xfff4c0));
        fill_circle(k, cx - 2, cy - 2, 3, rgb(0xffffff));
        outline(k, rgb(0x501008));
    } else {   // shot / companion
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // A half-transparent disc of radius 13.5 makes a halo around the solid ball of
                // 10.5. This branch calls no outline, so the halo keeps its soft edge.
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d < 13.5) k.set(x, y, rgb(0x40a0ff, 120));
            }
        shade_ellipse(k, cx, cy, 10.5, 10.5, ramp(0x1870d0, 0x30b0f0, 0x90e8ff, 0xffffff));
        fill_circle(k, cx - 2.5, cy - 2.5, 3.5, rgb(0xffffff));
        draw_ring(k, cx, cy, 10.5, 11.8, rgb(0xe0fcff));
    }
    paste(c, k, 0, 0);
}

// Gunner beams: a bolt with a bright head (side shots) or a standing column.
void paint_beam(Canvas& c, const std::string&, const Args& a) {
    bool vertical = has(a, "up") || has(a, "down");
    // Both kinds are drawn lying along x, with length and thickness swapped for the vertical ones,
    // and turned only at the end.
    int len = vertical ? c.h : c.w, thick = vertical ? c.w : c.h;
    Canvas k(len, thick);
    double mid = thick / 2.0;
    for (int x = 0; x < len; ++x) {
        // The length has to be above 1, as it is divided by len - 1.
        double t = double(x) / (len - 1);   // 0 tail .. 1 head
        // A column keeps one width, while a bolt widens toward its head. With a thickness of 16
        // the half width grows from 2 at the tail to 7 at the head, quickly at first because of
        // the power 0.6.
        double half = vertical ? thick / 2.0 - 2 : (2 + (thick / 2.0 - 3) * std::pow(t, 0.6));
        for (int y = 0; y < thick; ++y) {
            double d = std::abs(y + 0.5 - mid);
            if (d > half) continue;
            double e = d / half;
            Rgba col = e < 0.3 ? rgb(0xffffff) : e < 0.6 ? rgb(0xe8ff90) : e < 0.85 ? rgb(0x90e040) : rgb(0x3c9020);
            // Columns get light marks in every second stretch of 6 pixels, such as 6 to 11 and 18
            // to 23, limited to the green band between core and rim.
            if (vertical && ((x / 6) % 2) && e > 0.6 && e < 0.85) col = rgb(0xc8f870);
            k.set(x, y, col);
        }
    }
    if (!vertical) {   // a round head
        // The head has a radius of thick / 2 - 1 and ends 2 pixels before the end of the canvas:
        // with a thickness of 16 its centre is at len - 9 and its radius 7.
        shade_ellipse(k, len - thick / 2.0 - 1, mid, thick / 2.0 - 1, thick / 2.0 - 1,
                      ramp(0x60b020, 0xb0f050, 0xf0ffb0, 0xffffff));
    }
    outline(k, rgb(0x143008));
    // orient: the bolt was drawn heading right along +x
    Canvas o(c.w, c.h);
    if (!vertical) {
        o = has(a, "left") ? flip_x(k) : k;
    } else {
        // Swaps the axes: the y of the target runs along the beam and its x across. For "up" the
        // count is reversed, so the head end comes out on top. Without "up" it is at the bottom.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) o.set(x, y, k.get(has(a, "up") ? c.h - 1 - y : y, x));
    }
    paste(c, o, 0, 0);
}

// Blade special: a broad curved blade of light.
void paint_blade(Canvas& c, const std::string&, const Args&) {
    Canvas k(c.w, c.h);
    double cx = c.w / 2.0, cy = c.h / 2.0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // Coordinates are scaled to run from -1 to 1 across the canvas, so the blade stretches
            // with a target that is not square.
            double dx = (x + 0.5 - cx) / (c.w / 2.0), dy = (y + 0.5 - cy) / (c.h / 2.0);
            double r = std::hypot(dx, dy);
            double ang = std::atan2(dy, dx);
            // a crescent: the band between two offset circles
            double r2 = std::hypot(dx + 0.28, dy + 0.28);
            // A pixel stays when it is inside the circle of 0.95 about the centre and outside the
            // circle of 0.78 about (-0.28, -0.28). The second circle is shifted up and left, so
            // the crescent is thickest at the lower right and open at the upper left.
            if (r > 0.95 || r2 < 0.78) continue;
            // The distance to the nearer of the two circles picks the colour, so both rims are
            // white and the middle is darkest.
            double edge = std::min(0.95 - r, r2 - 0.78);
            Rgba col = edge < 0.03   ? rgb(0xffffff)
                       : edge < 0.07 ? rgb(0xc8f0ff)
                       : edge < 0.12 ? rgb(0x78b8f0)
                                     : rgb(0x4070c8);
            // Adding 7 keeps the angle positive, as atan2 goes down to about -3.14 and fmod keeps
            // the sign of its input. A thin streak then appears every 0.5 radians, away from the
            // bright rims.
            if (std::fmod(ang + 7, 0.5) < 0.05 && edge > 0.07) col = rgb(0xa0d8ff);
            k.set(x, y, col);
        }
    // the hilt at the centre
    shade_ellipse(k, cx, cy, 16, 16, ramp(0x806010, 0xc8a030, 0xf0d870, 0xffffff));
    fill_circle(k, cx, cy, 6, rgb(0xd02030));
    outline(k);
    paste(c, k, 0, 0);
}

// Goal: a pole with a star and a chequered flag, on a small plinth.
void paint_goal(Canvas& c, const std::string&, const Args&) {
    Canvas k(c.w, c.h);
    shade_rect(k, 23, 8, 26, 58, ramp(0x808898, 0xc0c8d8, 0xf0f4ff, 0xffffff));
    for (int y = 11; y < 29; ++y)
        for (int x = 8; x < 23; ++x) {
            // The shift depends on x alone and comes out as -1, 0 or 1, so whole columns move and
            // the flag ripples without tearing.
            int wave = int(std::lround(std::sin(x * 0.5) * 1.5));
            int yy = y + wave;
            // The squares are 4 by 4 and are counted from the unshifted y, so the pattern bends
            // along with the cloth.
            bool chk = ((x - 8) / 4 + (y - 11) / 4) % 2 == 0;
            k.set(x, yy, chk ? rgb(0xffffff) : rgb(0xe02838));
        }
    std::vector<double> star;
    for (int p = 0; p < 10; ++p) {
        // The first point is straight up. Even points lie 6 from the centre and odd ones 2.6,
        // which makes five tips, and the centre at x 24.5 is the middle of the pole.
        double ang = -1.5708 + p * 3.14159 / 5, rad = p % 2 ? 2.6 : 6;
        star.push_back(24.5 + std::cos(ang) * rad);
        star.push_back(7 + std::sin(ang) * rad);
    }
    shade_polygon(k, star, ramp(0xc09020, 0xf0d040, 0xfff4a0, 0xffffff));
    shade_rect(k, 12, 56, 30, 63, ramp(0x604830, 0x907050, 0xc0a078, 0xe8d0a8));
    outline(k);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 6; ++x) k.set(x, y, Rgba{});
    paste(c, k, 0, 0);
}

// Score gem: a faceted diamond that turns through four frames.
void paint_gem(Canvas& c, const std::string&, const Args& a) {
    int f = frame_of(a);
    // The half width per frame is 12, 7.44, 2.64 and 7.44. The frame number is used directly as an
    // index, so it has to be between 0 and 3.
    double sx[4] = {1.0, 0.62, 0.22, 0.62};
    double w = 12 * sx[f];
    double cx = 16, top = 5, mid = 12, bot = 28;
    Canvas k(32, 32);
    Ramp gem = ramp(0x1050a8, 0x2890e0, 0x70d0ff, 0xe0faff);
    shade_polygon(k, {cx - w, mid, cx - w * 0.55, top, cx + w * 0.55, top, cx + w, mid, cx, bot}, gem);
    // Frame 2 shows the gem edge on, too narrow for facets. Frames 1 and 3 are equally wide, so s
    // moves the bright facet to the other side, and the gem seems to turn on instead of swinging
    // back.
    if (f != 2) {
        double s = f == 3 ? -1 : 1;
        fill_polygon(k, {cx - w * 0.55 * s, top, cx, mid, cx - w * s, mid}, gem.c[3]);
        draw_line(k, cx - w, mid, cx + w, mid, 1, gem.c[2]);
        draw_line(k, cx, mid, cx, bot - 1, 1, gem.c[0]);
    }
    outline(k);
    // The glint is a small cross set after the outline, so it gets no dark border of its own.
    if (f == 0) {
        k.set(27, 5, rgb(0xffffff));
        k.set(26, 5, rgb(0xe0faff));
        k.set(28, 5, rgb(0xe0faff));
        k.set(27, 4, rgb(0xe0faff));
        k.set(27, 6, rgb(0xe0faff));
    }
    paste(c, k, 0, 0);
}

// Draws the sparkle as a star of 16 points. Odd points lie 4 from the centre, and the even ones
// alternate between 14 and 10, so the long rays lie along the axes and the short ones on the
// diagonals.
void paint_gem_collected(Canvas& c, const std::string&, const Args&) {
    Canvas k(32, 32);
    std::vector<double> star;
    for (int p = 0; p < 16; ++p) {
        double ang = p * 3.14159 / 8, rad = p % 2 ? 4 : (p % 4 ? 10 : 14);
        star.push_back(16 + std::cos(ang) * rad);
        star.push_back(16 + std::sin(ang) * rad);
    }
    shade_polygon(k, star, ramp(0x50a0e0, 0x90d8ff, 0xe0f8ff, 0xffffff));
    fill_circle(k, 16, 16, 3, rgb(0xffffff));
    outline(k, rgb(0x103060));
    paste(c, k, 0, 0);
}

// Heal item: a heart (game of character 0) or a potion (character 1).
void paint_heal(Canvas& c, const std::string&, const Args& a) {
    Canvas k(24, 24);
    // No number at all also gives the heart, and any number except 0 gives the potion.
    if (frame_of(a) == 0) {
        Ramp red = ramp(0x901020, 0xd82838, 0xf87080, 0xffd0d8);
        shade_ellipse(k, 8, 9, 6, 6, red);
        shade_ellipse(k, 16, 9, 6, 6, red);
        // The triangle overlaps the lower part of both round lobes and closes them into a single
        // point at the bottom.
        shade_polygon(k, {2.5, 11, 21.5, 11, 12, 21.5}, red);
        fill_rect(k, 5, 6, 8, 9, red.c[3]);
    } else {
        Ramp glass = ramp(0x407090, 0x80b8d0, 0xc8ecf8, 0xffffff);
        shade_ellipse(k, 12, 15, 8, 7.5, glass);
        // The liquid is smaller than the flask on all sides, so a rim of glass stays visible.
        // Neck, stopper and cross come later to lie on top.
        shade_ellipse(k, 12, 16.5, 6.5, 5, ramp(0x1c8030, 0x30c048, 0x78f080, 0xd0ffd0));
        shade_rect(k, 9, 3, 15, 9, glass);
        shade_rect(k, 8, 1, 16, 4, ramp(0x604020, 0x906030, 0xc08848, 0xe8b878));
        fill_rect(k, 11, 14, 13, 20, rgb(0xffffff));
        fill_rect(k, 9, 16, 15, 18, rgb(0xffffff));
    }
    outline(k);
    paste(c, k, 0, 0);
}

// A chunk of the breakable brick.
void paint_debris(Canvas& c, const std::string&, const Args&) {
    Canvas k(32, 32);
    shade_polygon(k, {5, 9, 17, 4, 27, 10, 25, 22, 14, 27, 6, 20}, ramp(0x804018, 0xc86830, 0xf0a060, 0xffd8a8));
    // The mortar lines are drawn before the outline, so the outline is the last thing to touch the
    // edge of the chunk.
    draw_line(k, 7, 15, 25, 15, 1.4, rgb(0x5a3018));
    draw_line(k, 15, 15, 13, 26, 1.2, rgb(0x5a3018));
    outline(k);
    paste(c, k, 0, 0);
}

}   // namespace art
