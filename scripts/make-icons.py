#!/usr/bin/env python3
"""Draws Burblet's symbol icons as 24x24 single-colour SVG files.

The window tints every icon at run time, so each one is drawn in black only;
cut-outs are holes made with the even-odd fill rule. Run from anywhere:
    python3 scripts/make-icons.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "icons")


def f(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def circle(cx, cy, r):
    """A closed circle as two arcs, clockwise."""
    return "M%s %sa%s %s 0 1 0 %s 0a%s %s 0 1 0 %s 0z" % (
        f(cx - r), f(cy), f(r), f(r), f(2 * r), f(r), f(r), f(-2 * r))


def rrect(x, y, w, h, r):
    return ("M%s %sh%sa%s %s 0 0 1 %s %sv%sa%s %s 0 0 1 %s %sh%sa%s %s 0 0 1 %s %sv%sa%s %s 0 0 1 %s %sz" % (
        f(x + r), f(y), f(w - 2 * r), f(r), f(r), f(r), f(r), f(h - 2 * r), f(r), f(r), f(-r), f(r),
        f(-(w - 2 * r)), f(r), f(r), f(-r), f(-r), f(-(h - 2 * r)), f(r), f(r), f(r), f(-r)))


def poly(points):
    return "M" + "L".join("%s %s" % (f(x), f(y)) for x, y in points) + "z"


def thick_polyline(points, width):
    """Outline of a polyline of the given width with mitred joins and square-ish ends."""
    h = width / 2.0
    left, right = [], []
    n = len(points)
    for i in range(n):
        if i == 0:
            dx, dy = points[1][0] - points[0][0], points[1][1] - points[0][1]
            ln = math.hypot(dx, dy)
            nx, ny = -dy / ln, dx / ln
            px, py = points[0]
            # extend the start a little so the end looks rounded at small sizes
            px -= dx / ln * h * 0.35
            py -= dy / ln * h * 0.35
            left.append((px + nx * h, py + ny * h))
            right.append((px - nx * h, py - ny * h))
        elif i == n - 1:
            dx, dy = points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1]
            ln = math.hypot(dx, dy)
            nx, ny = -dy / ln, dx / ln
            px, py = points[i]
            px += dx / ln * h * 0.35
            py += dy / ln * h * 0.35
            left.append((px + nx * h, py + ny * h))
            right.append((px - nx * h, py - ny * h))
        else:
            ax, ay = points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1]
            bx, by = points[i + 1][0] - points[i][0], points[i + 1][1] - points[i][1]
            la, lb = math.hypot(ax, ay), math.hypot(bx, by)
            n1 = (-ay / la, ax / la)
            n2 = (-by / lb, bx / lb)
            mx, my = n1[0] + n2[0], n1[1] + n2[1]
            lm = math.hypot(mx, my)
            mx, my = mx / lm, my / lm
            scale = h / max(0.3, mx * n1[0] + my * n1[1])
            px, py = points[i]
            left.append((px + mx * scale, py + my * scale))
            right.append((px - mx * scale, py - my * scale))
    return poly(left + list(reversed(right)))


def rotate(points, angle, cx, cy):
    c, s = math.cos(angle), math.sin(angle)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


def cross(cx, cy, half, t):
    pts = [(t, -half), (t, -t), (half, -t), (half, t), (t, t), (t, half), (-t, half), (-t, t),
           (-half, t), (-half, -t), (-t, -t), (-t, -half)]
    pts = [(cx + x, cy + y) for x, y in pts]
    return poly(rotate(pts, math.pi / 4, cx, cy))


def down_arrow(cx, top, bottom, shaft, head_w, head_h):
    s = shaft / 2.0
    hw = head_w / 2.0
    hy = bottom - head_h
    return poly([(cx - s, top), (cx + s, top), (cx + s, hy), (cx + hw, hy), (cx, bottom),
                 (cx - hw, hy), (cx - s, hy)])


def arc_arrow(cx, cy, r, start_deg, end_deg, width, head):
    """A clockwise arc from start to end (degrees, 0 = right, 90 = down) with an arrow head at the end."""
    a0, a1 = math.radians(start_deg), math.radians(end_deg)
    x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    large = 1 if (end_deg - start_deg) % 360 > 180 else 0
    arc = '<path fill="none" stroke="#000" stroke-width="%s" stroke-linecap="round" d="M%s %sA%s %s 0 %d 1 %s %s"/>' % (
        f(width), f(x0), f(y0), f(r), f(r), large, f(x1), f(y1))
    # tangent direction at the end (clockwise in screen coordinates)
    tx, ty = -math.sin(a1), math.cos(a1)
    nx, ny = math.cos(a1), math.sin(a1)
    tip = (x1 + tx * head * 0.9, y1 + ty * head * 0.9)
    b1 = (x1 + nx * head * 0.75 - tx * head * 0.2, y1 + ny * head * 0.75 - ty * head * 0.2)
    b2 = (x1 - nx * head * 0.75 - tx * head * 0.2, y1 - ny * head * 0.75 - ty * head * 0.2)
    return arc + '<path d="%s"/>' % poly([tip, b1, b2])


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
            + body + "</svg>\n")


def filled(d):
    return '<path fill="#000" fill-rule="evenodd" d="%s"/>' % d


def stroked(d, width=2.0):
    return '<path fill="none" stroke="#000" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round" d="%s"/>' % (
        f(width), d)


def folder_outline():
    return "M3 7.5a2 2 0 0 1 2-2h4.2l2 2.2H19a2 2 0 0 1 2 2v7.8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"


ICONS = {
    "link": stroked("M10.2 13.8a4.2 4.2 0 0 0 6 0l3-3a4.24 4.24 0 0 0-6-6l-1.3 1.3", 2.2)
    + stroked("M13.8 10.2a4.2 4.2 0 0 0-6 0l-3 3a4.24 4.24 0 0 0 6 6l1.3-1.3", 2.2),
    "play.rectangle.fill": filled(rrect(1.5, 4, 21, 16, 3.6) + poly([(9.8, 8.3), (9.8, 15.7), (16, 12)])),
    "play.rectangle": stroked(rrect(2.5, 5, 19, 14, 3.2), 1.7) + filled(poly([(10, 8.8), (10, 15.2), (15.4, 12)])),
    "xmark.circle.fill": filled(circle(12, 12, 10) + cross(12, 12, 5.0, 1.15)),
    "checkmark.circle.fill": filled(circle(12, 12, 10)
                                    + thick_polyline([(7.4, 12.4), (10.6, 15.6), (16.6, 8.8)], 2.3)),
    "info.circle": stroked(circle(12, 12, 9.2), 1.7)
    + filled(circle(12, 7.9, 1.3) + rrect(10.9, 10.3, 2.2, 7.2, 1.1)),
    "film.stack": stroked("M6 4.2h12M4.5 7h15", 1.6)
    + filled(rrect(2.5, 9.2, 19, 12, 2.4)
             + "".join(rrect(4.6 + i * 3.7, 10.6, 1.9, 1.7, 0.5) for i in range(5))
             + "".join(rrect(4.6 + i * 3.7, 18.1, 1.9, 1.7, 0.5) for i in range(5))
             + rrect(4.6, 13.3, 14.8, 3.8, 0.8)),
    "folder": stroked(folder_outline(), 1.8),
    "folder.fill": filled("M2.5 7.2a2.2 2.2 0 0 1 2.2-2.2h4.6l2.1 2.3h7.9a2.2 2.2 0 0 1 2.2 2.2v8.6a2.2 2.2 0 0 1-2.2 2.2H4.7a2.2 2.2 0 0 1-2.2-2.2z"
                          + "M2.5 9.6h19v0.9h-19z"),
    "externaldrive.fill": filled(rrect(1.8, 6.5, 20.4, 11, 3.2) + circle(17.6, 12, 1.3)
                                 + rrect(4.8, 11.2, 7.5, 1.6, 0.8)),
    "arrow.down.to.line.compact": filled(down_arrow(12, 3.2, 15.6, 2.4, 9.6, 5.6) + rrect(4.5, 18.2, 15, 2.3, 1.15)),
    "arrow.down.circle.fill": filled(circle(12, 12, 10) + down_arrow(12, 6.2, 17.6, 2.3, 8.6, 4.8)),
    "arrow.down.circle": stroked(circle(12, 12, 9.2), 1.7) + filled(down_arrow(12, 6.8, 17, 2.0, 7.6, 4.3)),
    "arrow.clockwise": arc_arrow(12, 13, 7.6, 330, 620, 2.2, 4.6),
    "arrow.clockwise.circle": stroked(circle(12, 12, 9.2), 1.7) + arc_arrow(12, 12.5, 4.5, 330, 620, 1.7, 3.2),
    "stop.fill": filled(rrect(5, 5, 14, 14, 2.6)),
    "pause.circle": stroked(circle(12, 12, 9.2), 1.7)
    + filled(rrect(8.7, 7.8, 2.3, 8.4, 0.9) + rrect(13, 7.8, 2.3, 8.4, 0.9)),
    "list.bullet.rectangle": stroked(rrect(2.5, 4, 19, 16, 3), 1.7)
    + filled(circle(7, 8.8, 1.15) + circle(7, 12, 1.15) + circle(7, 15.2, 1.15)
             + rrect(9.7, 8.1, 8, 1.4, 0.7) + rrect(9.7, 11.3, 8, 1.4, 0.7) + rrect(9.7, 14.5, 8, 1.4, 0.7)),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, body in ICONS.items():
        with open(os.path.join(OUT, name + ".svg"), "w") as fh:
            fh.write(svg(body))
    print("wrote %d icons to %s" % (len(ICONS), os.path.normpath(OUT)))


if __name__ == "__main__":
    main()
