#!/usr/bin/python3
"""Writes the small variable fonts the text component's tests read (testdata/fonts/).

Each is built from two masters, weight 400 (the default) and 900, with one glyph "A" whose left
edge moves by one unit between them, so that at weight 650 (halfway) it lies at 10.5:

  varied.ttf           named instances Regular (400), Half (650), Black (900); avar maps 800 to 850
  varied-ascender.ttf  the same, the ascender moving with the weight (an MVAR "hasc" delta)
  varied-xheight.ttf   the same, only the x-height moving (an MVAR "xhgt" delta)
  varied-vertical.ttf  the same with vertical metrics (vhea and vmtx)

Run with the system's Python (python3-fonttools): /usr/bin/python3 tools/make_font_fixtures.py
"""

import os
import sys

from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, InstanceDescriptor, SourceDescriptor
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools import varLib

FAMILY = "Norvex Varied"


def master(weight, ascender, x_height, vertical):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "A", "space"])
    fb.setupCharacterMap({0x41: "A", 0x20: "space"})
    glyphs = {}
    pen = TTGlyphPen(None)
    glyphs[".notdef"] = pen.glyph()
    pen = TTGlyphPen(None)
    left = 10 if weight == 400 else 11
    pen.moveTo((left, 0))
    pen.lineTo((left, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()
    glyphs["A"] = pen.glyph()
    glyphs["space"] = TTGlyphPen(None).glyph()
    fb.setupGlyf(glyphs)
    advance = 600 if weight == 400 else 640
    fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (advance, left), "space": (250, 0)})
    fb.setupHorizontalHeader(ascent=ascender, descent=-200)
    fb.setupNameTable({"familyName": FAMILY, "styleName": "Regular" if weight == 400 else "Black"})
    fb.setupOS2(sTypoAscender=ascender, sTypoDescender=-200, usWinAscent=ascender, usWinDescent=200,
                sxHeight=x_height, usWeightClass=weight)
    fb.setupPost()
    if vertical:
        fb.setupVerticalMetrics({".notdef": (1000, 0), "A": (1000, 100), "space": (1000, 0)})
        fb.setupVerticalHeader(ascent=500, descent=-500)
    return fb.font


def build(path, moving_ascender=False, moving_x_height=False, vertical=False):
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.tag, axis.name, axis.minimum, axis.default, axis.maximum = "wght", "Weight", 400, 400, 900
    axis.map = [(400, 400), (650, 650), (800, 850), (900, 900)]
    doc.addAxis(axis)
    for weight in (400, 900):
        source = SourceDescriptor()
        source.font = master(weight, 800 + (50 if moving_ascender and weight == 900 else 0),
                             500 + (20 if moving_x_height and weight == 900 else 0), vertical)
        source.location = {"Weight": weight}
        source.name = f"master{weight}"
        doc.addSource(source)
    for style, weight in (("Regular", 400), ("Half", 650), ("Black", 900)):
        instance = InstanceDescriptor()
        instance.familyName, instance.styleName = FAMILY, style
        instance.location = {"Weight": weight}
        doc.addInstance(instance)
    font, _, _ = varLib.build(doc)
    font.save(path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "testdata", "fonts")
    os.makedirs(out, exist_ok=True)
    build(os.path.join(out, "varied.ttf"))
    build(os.path.join(out, "varied-ascender.ttf"), moving_ascender=True)
    build(os.path.join(out, "varied-xheight.ttf"), moving_x_height=True)
    build(os.path.join(out, "varied-vertical.ttf"), vertical=True)


if __name__ == "__main__":
    main()
