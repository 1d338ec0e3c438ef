#!/usr/bin/env python3
# Pages of many sizes through the print road, for the system tests of papers (not run on its own):
#
#   paper_pages.py make-pdf OUT           a document of pages of every paper, two of them landscape
#   paper_pages.py sizes                  their sizes in points, one "w h" line each
#   paper_pages.py same DIRECT OTHER      every page the printer decoded in OTHER is, byte for byte,
#                                         the page it decoded in DIRECT
#   paper_pages.py on-paper NAME DIRECT OTHER
#                                         OTHER's pages all print on NAME: a page of that paper as in
#                                         DIRECT, any other shrunk to fit when larger (actual size when
#                                         not), turned as in DIRECT
#   paper_pages.py measure DIR            one line per decoded page: the raster's paper, the scale and
#                                         the turn its content shows against the document's page
#
# Each page carries a frame 20 pt inside its edges and a filled square of 100 pt in its top-left
# corner, so the printed frame shows the scale and the position, and the square the turn.
import os
import sys

PAGES = [("A4", 595.28, 841.89), ("Letter", 612, 792), ("Legal", 612, 1008), ("A5", 419.53, 595.28),
         ("A4 landscape", 841.89, 595.28), ("B5", 515.91, 728.5), ("Letter landscape", 792, 612)]
INSET, SQUARE = 20.0, 100.0
# The printer's papers at 600 dpi: raster width x lines, the sheet (portrait), the size in points.
PAPERS = {"A4": (4736, 6776, 4960, 7014, 595.28, 841.89), "A5": (3264, 4722, 3496, 4960, 419.53, 595.28),
          "B5": (4064, 5832, 4299, 6070, 515.91, 728.5), "Letter": (4736, 6362, 5100, 6600, 612, 792),
          "Legal": (4736, 8162, 5100, 8400, 612, 1008)}
DPI = 600
MARGIN_PX = 5.0 / 25.4 * DPI  # the fit margin of the default settings
TOLERANCE_PX = 1.5 / 25.4 * DPI


def make_pdf(path):
    objs = []

    def add(body):
        objs.append(body)
        return len(objs)

    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    pages_id = len(objs) + 1 + 2 * len(PAGES)
    kids = []
    for name, w, h in PAGES:
        content = (f"0 g 1 w {INSET} {INSET} {w - 2 * INSET:.2f} {h - 2 * INSET:.2f} re S "
                   f"{INSET} {h - INSET - SQUARE:.2f} {SQUARE} {SQUARE} re f "
                   f"BT /F1 30 Tf 140 {h - 80:.2f} Td ({name}) Tj ET").encode()
        stream = add(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
        kids.append(add(f"<< /Type /Page /Parent {pages_id} 0 R /MediaBox [0 0 {w} {h}] /Contents {stream} 0 R "
                        f"/Resources << /Font << /F1 {font} 0 R >> >> >>".encode()))
    assert add(("<< /Type /Pages /Count %d /Kids [%s] >>" %
                (len(kids), " ".join(f"{k} 0 R" for k in kids))).encode()) == pages_id
    catalog = add(f"<< /Type /Catalog /Pages {pages_id} 0 R >>".encode())
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objs, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, catalog, xref)
    with open(path, "wb") as f:
        f.write(out)


def read_pbm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P4":
        sys.exit(f"{path}: not a P4 bitmap")
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def pages_in(folder):
    return [os.path.join(folder, f) for f in sorted(os.listdir(folder)) if f.endswith(".pbm")]


def paper_of(width, lines):
    for name, p in PAPERS.items():
        if (p[0], p[1]) == (width, lines):
            return name
    return None


class Page:
    """A decoded page: its paper, the box of its ink on the sheet, and the corner of its square."""

    def __init__(self, path):
        self.path = path
        self.width, self.lines, self.bits = read_pbm(path)
        self.paper = paper_of(self.width, self.lines)
        if self.paper is None:
            sys.exit(f"{path}: {self.width} x {self.lines} is no paper's raster")
        p = PAPERS[self.paper]
        self.origin = ((p[2] - p[0]) // 2, (p[3] - p[1]) // 2)
        self.sheet = (p[2], p[3])
        stride = self.width // 8
        self.stride = stride
        top = bottom = None
        left, right = self.width, -1
        for y in range(self.lines):
            row = self.bits[y * stride:(y + 1) * stride]
            stripped = row.lstrip(b"\0")
            if not stripped:
                continue
            first = stride - len(stripped)
            last = len(row.rstrip(b"\0")) - 1
            x0 = first * 8 + (8 - row[first].bit_length())
            x1 = last * 8 + 7 - ((row[last] & -row[last]).bit_length() - 1)
            left, right = min(left, x0), max(right, x1)
            top = y if top is None else top
            bottom = y
        if top is None:
            sys.exit(f"{path}: the page is blank")
        ox, oy = self.origin
        self.box = (left + ox, top + oy, right + ox, bottom + oy)  # on the sheet, inclusive

    def ink(self, x0, y0, x1, y1):
        """Share of dark dots in a rectangle of the sheet."""
        ox, oy = self.origin
        x0, x1 = max(x0 - ox, 0), min(x1 - ox, self.width)
        y0, y1 = max(y0 - oy, 0), min(y1 - oy, self.lines)
        if x0 >= x1 or y0 >= y1:
            return 0.0
        dark = 0
        for y in range(y0, y1):
            value = int.from_bytes(self.bits[y * self.stride:(y + 1) * self.stride], "big")
            span = (value >> (self.width - x1)) & ((1 << (x1 - x0)) - 1)
            dark += span.bit_count()
        return dark / ((x1 - x0) * (y1 - y0))

    def square_corner(self):
        """The corner of the ink box that holds the filled square."""
        left, top, right, bottom = self.box
        side = int(min(right - left, bottom - top) * 0.08)
        corners = {"top-left": (left, top), "top-right": (right - side, top),
                   "bottom-left": (left, bottom - side), "bottom-right": (right - side, bottom - side)}
        share = {name: self.ink(x + side // 4, y + side // 4, x + side, y + side)
                 for name, (x, y) in corners.items()}
        best = max(share, key=share.get)
        return best if share[best] > 0.8 else "none"


def expected_box(paper, w_pt, h_pt):
    """Where the frame lands on `paper` by the printer's rule for a page of another size: turned to
    portrait, shrunk into the margin when larger than the printable raster, centred on the sheet.
    Returns the box and the scale."""
    pw, ph = min(w_pt, h_pt), max(w_pt, h_pt)
    rw, rl, sw, sl = PAPERS[paper][:4]
    px, py = pw * DPI / 72, ph * DPI / 72
    scale = 1.0
    if px > rw or py > rl:
        scale = min(1.0, (sw - 2 * MARGIN_PX) / px, (sl - 2 * MARGIN_PX) / py)
    half_w = scale * (pw / 2 - INSET + 0.5) * DPI / 72
    half_h = scale * (ph / 2 - INSET + 0.5) * DPI / 72
    return (sw / 2 - half_w, sl / 2 - half_h, sw / 2 + half_w, sl / 2 + half_h), scale


def matches(paper, w_pt, h_pt):
    p = PAPERS[paper]
    short, long_ = min(w_pt, h_pt), max(w_pt, h_pt)
    return abs(short - p[4]) <= 3.0 and abs(long_ - p[5]) <= 3.0


def expected_corner(w_pt, h_pt):
    # A landscape page is turned a quarter clockwise onto the portrait sheet: its top-left corner
    # comes to the sheet's top-right.
    return "top-right" if w_pt > h_pt else "top-left"


def check_count(direct, other):
    if len(direct) != len(PAGES) or len(other) != len(PAGES):
        sys.exit(f"{len(direct)} pages on the direct road and {len(other)} on the other, not {len(PAGES)}")


def same(direct_dir, other_dir):
    direct, other = pages_in(direct_dir), pages_in(other_dir)
    check_count(direct, other)
    bad = []
    for n, (d, o) in enumerate(zip(direct, other)):
        if open(d, "rb").read() != open(o, "rb").read():
            dp, op = Page(d), Page(o)
            bad.append(f"page {n + 1} ({PAGES[n][0]}): direct {dp.paper} box {dp.box} square {dp.square_corner()}, "
                       f"here {op.paper} box {op.box} square {op.square_corner()}")
        else:
            print(f"page {n + 1} ({PAGES[n][0]}): the same as on the direct road")
    if bad:
        sys.exit("pages that differ from the direct road:\n  " + "\n  ".join(bad))


def on_paper(paper, direct_dir, other_dir):
    direct, other = pages_in(direct_dir), pages_in(other_dir)
    check_count(direct, other)
    bad = []
    for n, (d, o) in enumerate(zip(direct, other)):
        name, w, h = PAGES[n]
        op = Page(o)
        if op.paper != paper:
            bad.append(f"page {n + 1} ({name}) printed on {op.paper}, not {paper}")
            continue
        if matches(paper, w, h):
            if open(d, "rb").read() != open(o, "rb").read():
                bad.append(f"page {n + 1} ({name}) is of the paper's size but differs from the direct road")
            else:
                print(f"page {n + 1} ({name}): the same as on the direct road")
            continue
        box, scale = expected_box(paper, w, h)
        off = max(abs(a - b) for a, b in zip(box, op.box))
        corner, direct_corner = op.square_corner(), Page(d).square_corner()
        line = (f"page {n + 1} ({name}) on {paper}: scale {scale:.3f}, frame {tuple(round(v) for v in op.box)} "
                f"against {tuple(round(v) for v in box)} ({off:.0f} px off), square {corner}")
        print(line)
        if off > TOLERANCE_PX:
            bad.append(line + ": not where the fitted page goes")
        if corner != expected_corner(w, h) or corner != direct_corner:
            bad.append(line + f": turned otherwise than on the direct road (square {direct_corner} there)")
    if bad:
        sys.exit("pages not fitted to the paper asked for:\n  " + "\n  ".join(bad))


def measure(folder):
    for n, path in enumerate(pages_in(folder)):
        page = Page(path)
        left, top, right, bottom = page.box
        name, w, h = PAGES[n % len(PAGES)]
        pw, ph = min(w, h), max(w, h)
        # The frame's width printed against its width in the document, both portrait.
        scale_x = (right - left + 1) / ((pw - 2 * INSET + 1) * DPI / 72)
        scale_y = (bottom - top + 1) / ((ph - 2 * INSET + 1) * DPI / 72)
        turned = {"top-left": "upright", "top-right": "quarter clockwise", "bottom-left": "quarter anticlockwise",
                  "bottom-right": "half turn"}.get(page.square_corner(), "?")
        print(f"page {n + 1} {name:17s} -> {page.paper:6s} scale {scale_x:6.1%} x {scale_y:6.1%}  {turned}")


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "make-pdf" and len(sys.argv) == 3:
        make_pdf(sys.argv[2])
    elif command == "sizes":
        for _, w, h in PAGES:
            print(w, h)
    elif command == "same" and len(sys.argv) == 4:
        same(sys.argv[2], sys.argv[3])
    elif command == "on-paper" and len(sys.argv) == 5:
        on_paper(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == "measure" and len(sys.argv) == 3:
        measure(sys.argv[2])
    else:
        sys.exit(__doc__ if __doc__ else "usage: paper_pages.py make-pdf|sizes|same|on-paper|measure ...")


if __name__ == "__main__":
    main()
