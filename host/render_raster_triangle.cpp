// Triangle set-up and scan conversion, and the plain per-pixel span that every
// fast path must match.
#include <algorithm>
#include <cmath>

#include "host/render_raster.h"

namespace raster {
namespace {

// Gradients of the plane through the three vertex values, by Cramer's rule. area2 is twice the
// signed area and must not be zero; its sign cancels that of the numerators, so either winding
// works. With vertices (0,0), (4,0), (0,4) and values 0, 8, 0, area2 is 16 and dx = 8 * 4 / 16 =
// 2, dy = 0.
Plane make_plane(const double x[3], const double y[3], const double a[3], double area2) {
    Plane p;
    p.a0 = a[0];
    p.dx = ((a[1] - a[0]) * (y[2] - y[0]) - (a[2] - a[0]) * (y[1] - y[0])) / area2;
    p.dy = ((a[2] - a[0]) * (x[1] - x[0]) - (a[1] - a[0]) * (x[2] - x[0])) / area2;
    return p;
}

uint32_t pack_color(double a, double r, double g, double b) {
    auto ch = [](double c) {
        // The negated test also sends NaN to 0, and both range checks come before the cast, so it
        // only sees values it can hold.
        if (!(c > 0.0)) return 0u;
        if (c >= 255.0) return 255u;
        return static_cast<uint32_t>(c + 0.5);
    };
    return (ch(a) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

}   // namespace

bool setup_triangle(const DrawState& s, const RasterVertex* v[3], Triangle* t) {
    double xs[3], ys[3];
    for (int i = 0; i < 3; ++i) {
        // Written as a negated "less than" so that NaN is refused along with huge and infinite
        // coordinates, before snap turns them into integers.
        if (!(std::fabs(v[i]->x) < GUARD) || !(std::fabs(v[i]->y) < GUARD)) return false;
        t->X[i] = snap(v[i]->x);
        t->Y[i] = snap(v[i]->y);
        // The planes are built from the snapped positions, the same ones the edges use, so
        // attributes and coverage agree.
        xs[i] = static_cast<double>(t->X[i]) / SUBPIXEL_ONE;
        ys[i] = static_cast<double>(t->Y[i]) / SUBPIXEL_ONE;
    }
    // Computed in integer subpixel units, so the test for a degenerate triangle is exact and the
    // division by area2 in make_plane is never reached with a zero area.
    int64_t area = (t->X[1] - t->X[0]) * (t->Y[2] - t->Y[0]) - (t->X[2] - t->X[0]) * (t->Y[1] - t->Y[0]);
    if (area == 0) return false;
    // y points down: a positive area runs clockwise on screen.
    if (s.cull == RENDER_CULL_CW && area > 0) return false;
    if (s.cull == RENDER_CULL_CCW && area < 0) return false;
    double area2 = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0]);
    t->x0 = xs[0];
    t->y0 = ys[0];
    double z[3], q[3], uq[3], vq[3], ca[3], cr[3], cg[3], cb[3];
    for (int i = 0; i < 3; ++i) {
        z[i] = v[i]->z;
        q[i] = v[i]->q;
        // An attribute times q is linear across the screen where the attribute itself is not;
        // span_general divides by q again to recover it.
        uq[i] = v[i]->u * q[i];
        vq[i] = v[i]->v * q[i];
        ca[i] = v[i]->a * q[i];
        cr[i] = v[i]->r * q[i];
        cg[i] = v[i]->g * q[i];
        cb[i] = v[i]->b * q[i];
    }
    t->affine = q[0] == q[1] && q[0] == q[2];
    if (t->affine) {   // no division needed: interpolate the attributes themselves
        for (int i = 0; i < 3; ++i) {
            uq[i] = v[i]->u;
            vq[i] = v[i]->v;
            ca[i] = v[i]->a;
            cr[i] = v[i]->r;
            cg[i] = v[i]->g;
            cb[i] = v[i]->b;
        }
    }
    // color is packed from the first vertex alone, so it stands for the whole triangle only when
    // flat_color is set.
    t->flat_color = v[0]->a == v[1]->a && v[0]->a == v[2]->a && v[0]->r == v[1]->r && v[0]->r == v[2]->r &&
                    v[0]->g == v[1]->g && v[0]->g == v[2]->g && v[0]->b == v[1]->b && v[0]->b == v[2]->b;
    t->color = pack_color(v[0]->a, v[0]->r, v[0]->g, v[0]->b);
    t->z = make_plane(xs, ys, z, area2);
    // Needed for affine triangles too: span_general derives the fog distance from q.
    t->q = make_plane(xs, ys, q, area2);
    t->uq = make_plane(xs, ys, uq, area2);
    t->vq = make_plane(xs, ys, vq, area2);
    t->ca = make_plane(xs, ys, ca, area2);
    t->cr = make_plane(xs, ys, cr, area2);
    t->cg = make_plane(xs, ys, cg, area2);
    t->cb = make_plane(xs, ys, cb, area2);
    return true;
}

// Draws pixels [xa, xb) of row py with no bounds check, so the caller must have clipped them to
// the target.
void span_general(const SpanContext& c, int32_t py, int32_t xa, int32_t xb) {
    const DrawState& s = *c.s;
    const Triangle& t = *c.t;
    uint32_t* dst = s.color + static_cast<size_t>(py) * RENDER_WIDTH;
    uint16_t* dep = s.depth + static_cast<size_t>(py) * RENDER_WIDTH;
    double y = py;
    // Evaluated once at xa and then stepped by dz through all segments, never restarted.
    double z = t.z.at(xa, y, t.x0, t.y0);
    const double dz = t.z.dx;
    double fog_range = s.fog_end - s.fog_start;
    int32_t x = xa;
    while (x < xb) {
        // An affine span is a single segment. Otherwise the true division by q happens only at
        // segment ends, with straight interpolation between them.
        int32_t seg = std::min<int32_t>(xb - x, t.affine ? xb - x : PERSPECTIVE_STEP);
        // Attributes at both ends of the segment.
        double e[2][7];
        for (int k = 0; k < 2; ++k) {
            // The far end is the first pixel of the next segment, so neighbouring segments meet
            // without a jump. It can lie just past the span, hence the checks for q being 0.
            double px = x + (k ? seg : 0);
            double q = t.q.at(px, y, t.x0, t.y0);
            double w = t.affine ? 1.0 : (q != 0.0 ? 1.0 / q : 0.0);
            e[k][0] = t.uq.at(px, y, t.x0, t.y0) * w;
            e[k][1] = t.vq.at(px, y, t.x0, t.y0) * w;
            e[k][2] = t.ca.at(px, y, t.x0, t.y0) * w;
            e[k][3] = t.cr.at(px, y, t.x0, t.y0) * w;
            e[k][4] = t.cg.at(px, y, t.x0, t.y0) * w;
            e[k][5] = t.cb.at(px, y, t.x0, t.y0) * w;
            double f = 1.0;
            if (s.fog) {
                double eye = q != 0.0 ? 1.0 / q : 0.0;
                // 1 means no fog, 0 full fog. With start 10, end 30 and eye 15, f is 15 / 20 =
                // 0.75, stored as 191.25. Equal start and end would divide by zero, so they become
                // a hard step.
                f = fog_range != 0.0 ? (s.fog_end - eye) / fog_range : (eye < s.fog_end ? 1.0 : 0.0);
                f = std::clamp(f, 0.0, 1.0);
            }
            e[k][6] = f * 255.0;
        }
        int64_t u = to_fixed32(e[0][0]), v = to_fixed32(e[0][1]);
        // Affine steps come straight from the plane, the same value make_span_context puts in
        // fast_du, so the fast spans walk the same texels.
        int64_t du = t.affine ? to_fixed32(t.uq.dx) : (to_fixed32(e[1][0]) - u) / seg;
        int64_t dv = t.affine ? to_fixed32(t.vq.dx) : (to_fixed32(e[1][1]) - v) / seg;
        int64_t fog = round_to_int(e[0][6] * 65536.0) + 32768;   // rounded when taken
        int64_t dfog = (round_to_int(e[1][6] * 65536.0) + 32768 - fog) / seg;
        double col[4] = {e[0][2], e[0][3], e[0][4], e[0][5]};
        double dcol[4];
        for (int k = 0; k < 4; ++k) dcol[k] = (e[1][k + 2] - e[0][k + 2]) / seg;
        for (int32_t i = 0; i < seg; ++i, ++x, u += du, v += dv, fog += dfog, z += dz) {
            uint32_t dz16 = depth_value(z);
            if (s.ztest && !depth_pass(s.zfunc, dz16, dep[x])) {
                // A rejected pixel must still advance the colour; the other running values move in
                // the loop header.
                for (int k = 0; k < 4; ++k) col[k] += dcol[k];
                continue;
            }
            uint32_t diffuse = t.flat_color ? t.color : pack_color(col[0], col[1], col[2], col[3]);
            for (int k = 0; k < 4; ++k) col[k] += dcol[k];
            uint32_t tex = 0xFFFFFFFFu;
            if (s.textured) tex = c.linear ? sample_bilinear(s.sampler, u, v) : sample_point(s.sampler, u, v);
            uint32_t src = combine(s, tex, diffuse);
            if (s.fog) {
                int64_t f = fog >> 16;
                src = fog_mix(src, s.fog_color, static_cast<uint32_t>(std::clamp<int64_t>(f, 0, 255)));
            }
            dst[x] = store_format(s, blend_general(s, src, dst[x]));
            // Depends on zwrite alone: with the depth test off, depth is still written.
            if (s.zwrite) dep[x] = static_cast<uint16_t>(dz16);
        }
    }
}

SpanContext make_span_context(const DrawState& s, const Triangle& t) {
    SpanContext c{};
    // The context keeps pointers to both arguments, so they must outlive it.
    c.s = &s;
    c.t = &t;
    // Magnifying or minifying, judged by the texel step per pixel.
    double step = std::max(std::fabs(t.uq.dx) + std::fabs(t.vq.dx), std::fabs(t.uq.dy) + std::fabs(t.vq.dy));
    if (!t.affine) {
        double q = std::fabs(t.q.a0);
        // The planes hold u * q and v * q, so dividing by q at the first vertex gives an estimate
        // of the texel step, used for the whole triangle.
        step = q > 0.0 ? step / q : 0.0;
    }
    c.linear = step > 1.0 ? s.min_linear : s.mag_linear;
    bool depth_ok = !s.ztest;
    if (s.ztest && t.z.dx == 0.0 && t.z.dy == 0.0) {
        uint32_t d16 = depth_value(t.z.a0);
        // The fast path does no per-pixel comparison, so the outcome must be known beforehand: a
        // constant depth that passes against any stored value, as 0 does under LESSEQUAL.
        if (s.zfunc == RENDER_CMP_ALWAYS || (d16 == 0 && s.zfunc == RENDER_CMP_LESSEQUAL)) {
            depth_ok = true;
            c.fast_depth = d16;
        }
    }
    bool blend_ok = !s.blend || (s.src_blend == RENDER_BLEND_SRCALPHA && s.dst_blend == RENDER_BLEND_INVSRCALPHA);
    c.fast = t.affine && t.flat_color && depth_ok && !s.fog && s.standard && blend_ok;
    c.fast_du = to_fixed32(t.uq.dx);
    c.fast_dv = to_fixed32(t.vq.dx);
    if (c.fast) {
        // With bilinear filtering, texel-exact 1:1 spans sample like point.
        bool bilinear = c.linear && s.textured;
        c.fast_white = t.color == 0xFFFFFFFFu;
        c.fast_fn = pick_affine_span(c.fast_white, s.sixteen, s.blend, bilinear);
        c.linear = bilinear;
    } else if (t.flat_color && s.textured && s.standard && blend_ok && (!s.ztest || s.zfunc == RENDER_CMP_LESSEQUAL)) {
        c.world_fn = pick_world_span(c.linear, s.fog, t.color == 0xFFFFFFFFu, s.sixteen);
    }
    return c;
}

void raster_triangle(const DrawState& s, const RasterVertex* a, const RasterVertex* b, const RasterVertex* c) {
    const RasterVertex* v[3] = {a, b, c};
    Triangle t;
    if (!setup_triangle(s, v, &t)) return;
    SpanContext ctx = make_span_context(s, t);
    // Sort by y.
    int order[3] = {0, 1, 2};
    // Equal heights fall back to the vertex index, which keeps the order strict and repeatable.
    std::sort(order, order + 3, [&](int i, int j) { return t.Y[i] < t.Y[j] || (t.Y[i] == t.Y[j] && i < j); });
    int64_t Xt = t.X[order[0]], Yt = t.Y[order[0]];
    int64_t Xm = t.X[order[1]], Ym = t.Y[order[1]];
    int64_t Xb = t.X[order[2]], Yb = t.Y[order[2]];
    // Rows are sampled at whole y, top included and bottom excluded: from 2.25 to 5.0 gives rows 3
    // and 4. Triangles sharing a horizontal edge thus never both draw its row.
    int64_t first = ceil_div(Yt, SUBPIXEL_ONE), last = ceil_div(Yb, SUBPIXEL_ONE);   // rows [first, last)
    first = std::max<int64_t>(first, s.vy0);
    last = std::min<int64_t>(last, s.vy1);
    auto edge_x = [](int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t yp) {
        int64_t dy = yb - ya;
        // First pixel at or right of the edge, exact in integers: from (0,0) to (4,8), row 3
        // crosses at 1.5 and gives 2.
        return ceil_div(xa * dy + (yp - ya) * (xb - xa), SUBPIXEL_ONE * dy);
    };
    for (int64_t py = first; py < last; ++py) {
        int64_t yp = py * SUBPIXEL_ONE;
        int64_t x_long = edge_x(Xt, Yt, Xb, Yb, yp);
        // Choosing by yp < Ym also keeps dy above zero, since a horizontal short edge is never the
        // one selected.
        int64_t x_short = yp < Ym ? edge_x(Xt, Yt, Xm, Ym, yp) : edge_x(Xm, Ym, Xb, Yb, yp);
        // The middle vertex may lie on either side of the long edge, so the two crossings are put
        // in order here.
        int64_t xa = std::min(x_long, x_short), xb = std::max(x_long, x_short);
        // Clamping makes the values fit 32 bits yet leaves them up to one pixel outside the row. A
        // span wholly off one side can arrive with its start beyond its end.
        draw_span(ctx, static_cast<int32_t>(py), static_cast<int32_t>(std::max<int64_t>(xa, -1)),
                  static_cast<int32_t>(std::min<int64_t>(xb, RENDER_WIDTH + 1)));
    }
}

}   // namespace raster
