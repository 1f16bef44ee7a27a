#!/usr/bin/env python3
"""Writes src/pcb/pcblib/default_layer_table_rows.cpp: the 2073 rows of the board-level record
that every footprint library we author carries in Library/Data (layer stack, layer catalogue in
its four historical forms, layer sets and view settings).

Run by hand after changing a value here:
    tools/pcblib/generate_default_layer_table.py          # rewrite the source file
    tools/pcblib/generate_default_layer_table.py --check  # exit 1 when it differs

Values that the library format fixes are written as it fixes them. The values that are ours to
choose are plain and deterministic:
  * layer GUIDs: Mechanical 1 keeps its well-known GUID; every other mechanical layer n gets the
    same GUID that is written when a library adds that layer later (the name-based UUID v5 over
    "mechanical-layer:{n}" in the namespace below); every other layer gets the UUID v5 over
    "layer:{layer id}" in the same namespace;
  * the view-configuration and grid values: the smallest neutral value of their kind (0, FALSE,
    empty, or a run of "1" per layer for the layer toggles).
"""

import pathlib
import sys
import uuid

NAMESPACE = uuid.UUID("c5a4fe4c-4c13-5f4b-83b5-9b6f72ec6d04")
MECHANICAL_1_GUID = "{D2FA84BE-2DD0-4ACC-8CD1-DDED1723AE97}"
NO_LAYER = 16973824

OUT = pathlib.Path(__file__).resolve().parents[2] / "src/pcb/pcblib/default_layer_table_rows.cpp"


def braced(u):
    return "{" + str(u).upper() + "}"


def mechanical_guid(n):
    if n == 1:
        return MECHANICAL_1_GUID
    return braced(uuid.uuid5(NAMESPACE, f"mechanical-layer:{n}"))


SPECIAL_CODES = {
    "Top Overlay": 6, "Bottom Overlay": 7, "Top Paste": 8, "Bottom Paste": 9, "Top Solder": 10,
    "Bottom Solder": 11, "Drill Guide": 12, "Keep-Out Layer": 13, "Drill Drawing": 14, "Multi-Layer": 15,
    "Connections": 16, "Background": 17, "DRC Error Markers": 18, "Selections": 19, "Visible Grid 1": 20,
    "Visible Grid 2": 21, "Pad Holes": 22, "Via Holes": 23, "Top Pad Master": 24, "Bottom Pad Master": 25,
    "DRC Detail Markers": 26,
}


class Layer:
    def __init__(self, name, layer_id, kind, mechanical=None, placement=None):
        self.name = name
        self.layer_id = layer_id
        self.kind = kind  # signal, plane, mechanical, solder, dielectric, plain
        self.mechanical = mechanical
        self.placement = placement

    def guid(self):
        if self.mechanical is not None:
            return mechanical_guid(self.mechanical)
        return braced(uuid.uuid5(NAMESPACE, f"layer:{self.layer_id}"))

    def group_fields(self):
        fields = [("ID", self.guid()), ("NAME", self.name), ("LAYERID", str(self.layer_id)), ("USEDBYPRIMS", "FALSE")]
        if self.kind == "solder":
            fields += [("DIELTYPE", "3"), ("DIELCONST", "3.500"), ("DIELHEIGHT", "0.4mil"),
                       ("DIELMATERIAL", "Solder Resist"), ("COVERLAY_EXPANSION", "0mil")]
        elif self.kind == "signal":
            fields += [("COPTHICK", "1.4mil"), ("COMPONENTPLACEMENT", self.placement)]
        elif self.kind == "dielectric":
            fields += [("DIELTYPE", "0"), ("DIELCONST", "4.800"), ("DIELHEIGHT", "12.6mil"), ("DIELMATERIAL", "FR-4")]
        elif self.kind == "plane":
            fields += [("COPTHICK", "1.4mil"), ("PULLBACKDISTANCE", "20mil")]
        elif self.kind == "mechanical":
            fields += [("MECHENABLED", "TRUE" if self.mechanical == 1 else "FALSE")]
        return fields


def special(name):
    kind = "solder" if name in ("Top Solder", "Bottom Solder") else "plain"
    return Layer(name, NO_LAYER + SPECIAL_CODES[name], kind)


TOP = Layer("Top Layer", 16777217, "signal", placement="1")
BOTTOM = Layer("Bottom Layer", 16842751, "signal", placement="2")
MID = [Layer(f"Mid-Layer {k}", 16777217 + k, "signal", placement="0") for k in range(1, 31)]
PLANE = [Layer(f"Internal Plane {k}", 16842752 + k, "plane") for k in range(1, 17)]
MECH = {n: Layer(f"Mechanical {n}", 16908288 + n, "mechanical", mechanical=n) for n in range(1, 33)}
DIELECTRIC = Layer("Dielectric 1", 17039361, "dielectric")
STACK = [special("Top Paste"), special("Top Overlay"), special("Top Solder"), TOP, DIELECTRIC, BOTTOM,
         special("Bottom Solder"), special("Bottom Overlay"), special("Bottom Paste")]

CACHE = ([special(n) for n in ("Multi-Layer", "Connections", "Background", "DRC Error Markers", "DRC Detail Markers",
                                "Selections", "Visible Grid 1", "Visible Grid 2", "Pad Holes", "Via Holes",
                                "Top Pad Master", "Bottom Pad Master")]
         + STACK + MID + PLANE + [special("Drill Guide"), special("Keep-Out Layer")]
         + [MECH[n] for n in range(1, 17)] + [special("Drill Drawing")] + [MECH[n] for n in range(17, 33)])

V8 = (STACK + [special("Drill Guide"), special("Keep-Out Layer")] + [MECH[n] for n in range(1, 17)]
      + [special(n) for n in ("Drill Drawing", "Multi-Layer", "Connections", "Background", "DRC Error Markers",
                              "Selections", "Visible Grid 1", "Visible Grid 2", "Pad Holes", "Via Holes",
                              "Top Pad Master", "Bottom Pad Master", "DRC Detail Markers")]
      + [MECH[n] for n in range(17, 33)])

LEGACY_NAMES = (["Top Layer"] + [f"Mid-Layer {k}" for k in range(1, 31)] + ["Bottom Layer", "Top Overlay",
                 "Bottom Overlay", "Top Paste", "Bottom Paste", "Top Solder", "Bottom Solder"]
                + [f"Internal Plane {k}" for k in range(1, 17)] + ["Drill Guide", "Keep-Out Layer"]
                + [f"Mechanical {k}" for k in range(1, 17)]
                + ["Drill Drawing", "Multi-Layer", "Connections", "Background", "DRC Error Markers", "Selections",
                   "Visible Grid 1", "Visible Grid 2", "Pad Holes", "Via Holes"])

MASTER_STACK = [("STYLE", "0"), ("ID", "{7E7A1280-B8A0-4493-BC66-CBB814CBADEE}"), ("NAME", "Master layer stack"),
                ("SHOWTOPDIELECTRIC", "FALSE"), ("SHOWBOTTOMDIELECTRIC", "FALSE"), ("ISFLEX", "FALSE")]

OPACITY_LAYERS = (["TOPLAYER"] + [f"MIDLAYER{k}" for k in range(1, 31)]
                  + ["BOTTOMLAYER", "TOPOVERLAY", "BOTTOMOVERLAY", "TOPPASTE", "BOTTOMPASTE", "TOPSOLDER",
                     "BOTTOMSOLDER"]
                  + [f"INTERNALPLANE{k}" for k in range(1, 17)] + ["DRILLGUIDE", "KEEPOUTLAYER"]
                  + [f"MECHANICAL{k}" for k in range(1, 17)]
                  + ["DRILLDRAWING", "MULTILAYER", "CONNECTLAYER", "BACKGROUNDLAYER", "DRCERRORLAYER",
                     "HIGHLIGHTLAYER", "GRIDCOLOR1", "GRIDCOLOR10", "PADHOLELAYER", "VIAHOLELAYER"]
                  + [f"MECHANICAL{k}" for k in range(17, 33)])

LAYER_SETS = [
    ("&All Layers", "MultiLayer,TopPaste,TopOverlay,TopSolder,TopLayer,BottomLayer,BottomSolder,BottomOverlay,"
                    "BottomPaste,DrillGuide,KeepOutLayer,Mechanical1,DrillDrawing", "TOP"),
    ("&Signal Layers", "MultiLayer,TopLayer,BottomLayer", "TOP"),
    ("&Plane Layers", "", "UNKNOWN"),
    ("&NonSignal Layers", "MultiLayer,TopPaste,TopOverlay,TopSolder,BottomSolder,BottomOverlay,BottomPaste,"
                          "DrillGuide,KeepOutLayer,DrillDrawing", "MULTILAYER"),
    ("&Mechanical Layers", "Mechanical1", "MECHANICAL1"),
]


def legacy_prev_next(k):
    if k == 1:
        return "0", "32"
    if k == 32:
        return "1", "0"
    if k in (33, 35, 37):
        return "0", "1"
    if k in (34, 36, 38):
        return "32", "0"
    return "0", "0"


def rows():
    out = ["FILENAME=empty.$$$", "KIND=Mivron_Advanced_PCB_Library", "VERSION=3.00", "DATE=3/6/2026",
           "TIME=6:26:23 AM"]
    out += [f"V9_MASTERSTACK_{k}={v}" for k, v in MASTER_STACK]
    for i, layer in enumerate(STACK):
        out += [f"V9_STACK_LAYER{i}_{k}={v}" for k, v in layer.group_fields()]
    for i, layer in enumerate(CACHE):
        out += [f"V9_CACHE_LAYER{i}_{k}={v}" for k, v in layer.group_fields()]
    out += [f"LAYERMASTERSTACK_V8{k}={v}" for k, v in MASTER_STACK]
    for i, layer in enumerate(V8):
        out += [f"LAYER_V8_{i}{k}={v}" for k, v in layer.group_fields()]
    out += ["TOPTYPE=3", "TOPCONST=3.500", "TOPHEIGHT=0.4mil", "TOPMATERIAL=Solder Resist", "BOTTOMTYPE=3",
            "BOTTOMCONST=3.500", "BOTTOMHEIGHT=0.4mil", "BOTTOMMATERIAL=Solder Resist", "LAYERSTACKSTYLE=0",
            "SHOWTOPDIELECTRIC=FALSE", "SHOWBOTTOMDIELECTRIC=FALSE"]
    for k, name in enumerate(LEGACY_NAMES, start=1):
        prev, nxt = legacy_prev_next(k)
        out += [f"LAYER{k}NAME={name}", f"LAYER{k}PREV={prev}", f"LAYER{k}NEXT={nxt}",
                f"LAYER{k}MECHENABLED={'TRUE' if k == 57 else 'FALSE'}", f"LAYER{k}COPTHICK=1.4mil",
                f"LAYER{k}DIELTYPE=0", f"LAYER{k}DIELCONST=4.800", f"LAYER{k}DIELHEIGHT=12.6mil",
                f"LAYER{k}DIELMATERIAL=FR-4"]
        if k % 5 == 0:
            out.append("RECORD=Board")
    for s in range(16):
        out += [f"LAYERV7_{s}LAYERID={16908305 + s}", f"LAYERV7_{s}NAME=Mechanical {s + 17}",
                f"LAYERV7_{s}PREV={NO_LAYER}", f"LAYERV7_{s}NEXT={NO_LAYER}", f"LAYERV7_{s}MECHENABLED=FALSE",
                f"LAYERV7_{s}COPTHICK=1.4mil", f"LAYERV7_{s}DIELTYPE=0", f"LAYERV7_{s}DIELCONST=4.800",
                f"LAYERV7_{s}DIELHEIGHT=12.6mil", f"LAYERV7_{s}DIELMATERIAL=FR-4"]
    out += ["RECORD=Board", "BIGVISIBLEGRIDSIZE=0.000", "VISIBLEGRIDSIZE=0.000", "SNAPGRIDSIZE=50000.000000",
            "SNAPGRIDSIZEX=50000.000000", "SNAPGRIDSIZEY=50000.000000", "LIBGRIDSNGUIDE=FALSE",
            "ELECTRICALGRIDRANGE=8mil", "ELECTRICALGRIDENABLED=TRUE", "DOTGRID=TRUE", "DOTGRIDLARGE=TRUE",
            "DISPLAYUNIT=1", "TOGGLELAYERS=" + "1" * 82, "SHOWDEFAULTSETS=TRUE", "LAYERSETSCOUNT=5"]
    for k, (name, layers, active) in enumerate(LAYER_SETS, start=1):
        out += [f"LAYERSET{k}NAME={name}", f"LAYERSET{k}LAYERS={layers}", f"LAYERSET{k}ACTIVELAYER.7={active}",
                f"LAYERSET{k}ISCURRENT=FALSE", f"LAYERSET{k}ISLOCKED=TRUE", f"LAYERSET{k}FLIPBOARD=FALSE"]
    out += ["RECORD=Board", "CFGALL.CONFIGURATIONKIND=1", "CFGALL.CONFIGURATIONDESC=Norvex%20Standard%202D",
            "CFGALL.COMPONENTBODYREFPOINTCOLOR=0", "CFGALL.COMPONENTBODYSNAPPOINTCOLOR=0",
            "CFGALL.SHOWCOMPONENTSNAPMARKERS=FALSE", "CFGALL.SHOWCOMPONENTSNAPREFERENCE=FALSE",
            "CFGALL.SHOWCOMPONENTSNAPCUSTOM=FALSE", "CFG2D.PRIMDRAWMODE=0"]
    out += [f"CFG2D.LAYEROPACITY.{name}=1.00" for name in OPACITY_LAYERS]
    out += ["CFG2D.TOGGLELAYERS=" + "1" * 82, "CFG2D.TOGGLELAYERS.SET=" + "1" * 82]
    out += [f"CFG2D.WORKSPACECOLALPHA{k}=1.00" for k in list(range(0, 12)) + list(range(13, 18))]
    out += ["CFG2D.MECHLAYERINSINGLELAYERMODE=" + "0" * 32, "CFG2D.MECHLAYERINSINGLELAYERMODE.SET=" + "0" * 32,
            "CFG2D.LAYERSINSINGLELAYERMODE.SET=" + "0" * 82, "CFG2D.MECHLAYERLINKEDTOSHEET=" + "0" * 32,
            "CFG2D.MECHLAYERLINKEDTOSHEET.SET=" + "0" * 32, "CFG2D.CURRENTLAYER=TOP",
            "CFG2D.DISPLAYSPECIALSTRINGS=FALSE", "CFG2D.SHOWTESTPOINTS=FALSE", "CFG2D.SHOWORIGINMARKER=TRUE",
            "CFG2D.EYEDIST=2000", "CFG2D.SHOWSTATUSINFO=TRUE", "CFG2D.SHOWPADNETS=TRUE",
            "CFG2D.SHOWPADNUMBERS=TRUE", "CFG2D.SHOWVIANETS=TRUE", "CFG2D.SHOWVIASPAN=FALSE",
            "CFG2D.USETRANSPARENTLAYERS=FALSE", "CFG2D.PLANEDRAWMODE=0", "CFG2D.DISPLAYNETNAMESONTRACKS=0",
            "CFG2D.FROMTOSDISPLAYMODE=0", "CFG2D.PADTYPESDISPLAYMODE=0", "CFG2D.SINGLELAYERMODESTATE=0",
            "CFG2D.ORIGINMARKERCOLOR=0", "CFG2D.SHOWCOMPONENTREFPOINT=FALSE", "CFG2D.COMPONENTREFPOINTCOLOR=0",
            "CFG2D.POSITIVETOPSOLDERMASK=FALSE", "CFG2D.POSITIVEBOTTOMSOLDERMASK=FALSE",
            "CFG2D.TOPPOSITIVESOLDERMASKALPHA=0.50", "CFG2D.BOTTOMPOSITIVESOLDERMASKALPHA=0.50",
            "CFG2D.ALLCONNECTIONSINSINGLELAYERMODE=FALSE", "CFG2D.MULTICOLOREDCONNECTIONS=FALSE",
            "CFG2D.SHOWSPECIALSTRINGSHANDLES=FALSE", "CFG2D.MECHCOVERLAYERUPDATED=TRUE",
            "BOARDINSIGHTVIEWCONFIGURATIONNAME=", "VISIBLEGRIDMULTFACTOR=1.000", "BIGVISIBLEGRIDMULTFACTOR=5.000",
            "RECORD=Board", "CURRENT2D3DVIEWSTATE=2D",
            "RECORD=Board", "VP.LX=0", "VP.HX=0", "VP.LY=0", "VP.HY=0",
            "RECORD=Board", "2DCONFIGTYPE=.config_2dsimple", "2DCONFIGURATION=",
            "RECORD=Board", "2DCONFIGFULLFILENAME=ViewConfigurations\\Norvex Standard 2D.config_2dsimple",
            "RECORD=Board", "3DCONFIGTYPE=.config_3d", "3DCONFIGURATION=",
            "RECORD=Board", "3DCONFIGFULLFILENAME=(Not Saved)",
            "RECORD=Board", "LOOKAT.X=0", "LOOKAT.Y=0", "LOOKAT.Z=0", "EYEROTATION.X=0", "EYEROTATION.Y=0",
            "EYEROTATION.Z=0", "ZOOMMULT=1", "VIEWSIZE.X=0", "VIEWSIZE.Y=0", "EGRANGE=0", "EGMULT=0",
            "EGENABLED=FALSE", "EGSNAPTOBOARDOUTLINE=FALSE", "EGSNAPTOARCCENTERS=FALSE", "EGUSEALLLAYERS=FALSE",
            "OGSNAPENABLED=FALSE", "MGSNAPENABLED=FALSE", "POINTGUIDEENABLED=FALSE", "GRIDSNAPENABLED=TRUE",
            "NEAROBJECTSENABLED=FALSE", "FAROBJECTSENABLED=FALSE", "NEAROBJECTSET=", "FAROBJECTSET=",
            "NEARDISTANCE=0", "BOARDVERSION=5.01", "VAULTGUID=", "FOLDERGUID=", "LIFECYCLEDEFINITIONGUID=",
            "REVISIONNAMINGSCHEMEGUID="]
    return out


def cpp_literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def source():
    table = rows()
    assert len(table) == 2073, len(table)
    assert all("|" not in row and row.isascii() for row in table)
    text = "\n".join(f"    {cpp_literal(row)}" for row in table)
    starts = [0]
    for row in table:
        starts.append(starts[-1] + len(row))
    numbers = ",".join(str(n) for n in starts)
    # Wrapped at the width of the house style.
    lines, line = [], "   "
    for number in numbers.split(","):
        piece = f" {number},"
        if len(line) + len(piece) > 120:
            lines.append(line)
            line = "   "
        line += piece
    lines.append(line)
    offsets = "\n".join(lines)
    return f"""// Generated by tools/pcblib/generate_default_layer_table.py. Do not edit: change the generator
// and run it again.

#include "pcb/pcblib/default_layer_table.hpp"

#include <array>
#include <cstdint>

namespace norvex::pcb::pcblib {{
namespace {{

// The rows one after another and where each begins. Unlike a table of views of the rows, these
// hold no addresses, which the loader would fix up in every run of the program, whatever it does.
constexpr char kText[] =
{text};

constexpr std::array<std::uint32_t, {len(starts)}> kStarts = {{
{offsets}
}};
static_assert(kStarts.back() + 1 == sizeof kText);

}}  // namespace

LayerTableRows default_library_data_rows() {{
  LayerTableRows rows;
  rows.reserve(kStarts.size() - 1);
  for (std::size_t i = 0; i + 1 < kStarts.size(); ++i) rows.emplace_back(kText + kStarts[i], kStarts[i + 1] - kStarts[i]);
  return rows;
}}

}}  // namespace norvex::pcb::pcblib
"""


def main():
    text = source()
    if "--check" in sys.argv[1:]:
        sys.exit(0 if OUT.read_text() == text else 1)
    OUT.write_text(text)


if __name__ == "__main__":
    main()
