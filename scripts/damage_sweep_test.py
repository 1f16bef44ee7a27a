#!/usr/bin/env python3
"""The damage sweep's generator and classification, tried on small made-up inputs: a project
file's generated cases are the same on every walk and each does the damage its class names, a
record stream is cut only at a record boundary, a sample is the same for one seed, a run said
in one place only is half told, a page drawn otherwise is less of a design only where a number
was made none, and a module taken out that nothing names leaves a valid system."""
import importlib.machinery
import importlib.util
import json
import pathlib
import shutil
import sys
import tempfile
import unittest
import zipfile

TOP = pathlib.Path(__file__).resolve().parent.parent
loader = importlib.machinery.SourceFileLoader("damage_sweep", str(TOP / "scripts/damage-sweep"))
spec = importlib.util.spec_from_loader("damage_sweep", loader)
sweep = importlib.util.module_from_spec(spec)
loader.exec_module(sweep)

PROJECT = (b"[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=A.SchDoc\r\n"
           b"[Document2]\r\nDocumentPath=B.SchDoc\r\n")


def record(payload, kind=0):
    return (kind, payload)


class ProjectFileCases(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="damage-sweep-test-"))
        self.addCleanup(shutil.rmtree, self.folder)
        (self.folder / "p").mkdir()
        (self.folder / "p/Board.PrjPcb").write_bytes(PROJECT)

    def damaged(self, klass, target):
        (self.folder / "p/Board.PrjPcb").write_bytes(PROJECT)
        cases = {(c.klass, c.target): c for c in sweep.project_file_cases(self.folder, "p/Board.PrjPcb", None)}
        cases[(klass, target)].apply(self.folder)
        return (self.folder / "p/Board.PrjPcb").read_bytes()

    def test_every_walk_gives_the_same_cases(self):
        first = [(c.klass, c.target) for c in sweep.project_file_cases(self.folder, "p/Board.PrjPcb", None)]
        again = [(c.klass, c.target) for c in sweep.project_file_cases(self.folder, "p/Board.PrjPcb", None)]
        self.assertEqual(first, again)
        self.assertEqual({k for k, _ in first},
                         {"section-missing", "section-renumbered", "section-case-changed", "section-given-twice",
                          "key-missing", "key-emptied", "key-given-twice", "key-case-changed",
                          "file-cr-line-ends", "file-utf16"})
        # A numbered document gone leaves a shorter list, which is no damage.
        self.assertEqual([t for k, t in first if k == "section-missing"], ["Board.PrjPcb[Design]"])

    def test_each_case_does_the_damage_its_class_names(self):
        table = [
            ("section-missing", "Board.PrjPcb[Design]", PROJECT[PROJECT.index(b"[Document1]"):]),
            ("section-renumbered", "Board.PrjPcb[Document2]", PROJECT.replace(b"[Document2]", b"[Document102]")),
            ("section-case-changed", "Board.PrjPcb[Document1]", PROJECT.replace(b"[Document1]", b"[document1]")),
            ("section-given-twice", "Board.PrjPcb[Document2]", PROJECT + b"[Document2]\r\nDocumentPath=B.SchDoc\r\n"),
            ("key-emptied", "Board.PrjPcb[Document1].DocumentPath", PROJECT.replace(b"=A.SchDoc", b"=")),
            ("key-given-twice", "Board.PrjPcb[Document1].DocumentPath",
             PROJECT.replace(b"A.SchDoc\r\n", b"A.SchDoc\r\nDocumentPath=A.SchDoc_2\r\n")),
            ("key-case-changed", "Board.PrjPcb[Design].Version", PROJECT.replace(b"Version=", b"version=")),
            ("key-missing", "Board.PrjPcb[Design].Version", PROJECT.replace(b"Version=1.0\r\n", b"")),
            ("file-cr-line-ends", "Board.PrjPcb", PROJECT.replace(b"\r\n", b"\r")),
            ("file-utf16", "Board.PrjPcb", PROJECT.decode().encode("utf-16")),
        ]
        for klass, target, expected in table:
            with self.subTest(klass=klass):
                self.assertEqual(self.damaged(klass, target), expected)

    def test_documents_name_what_exists(self):
        (self.folder / "p/A.SchDoc").write_bytes(b"sheet")
        cases = sweep.document_cases(self.folder, "p/Board.PrjPcb", None)
        # B.SchDoc does not exist: only A's reference is damaged.
        self.assertEqual({c.target for c in cases}, {"Board.PrjPcb:A.SchDoc"})
        outside = next(c for c in cases if c.klass == "document-outside")
        outside.apply(self.folder)
        self.assertIn(b"DocumentPath=..\\outside\\A.SchDoc\r\n", (self.folder / "p/Board.PrjPcb").read_bytes())
        self.assertEqual((self.folder / "outside/A.SchDoc").read_bytes(), b"sheet")


class RecordStreams(unittest.TestCase):
    def test_a_cut_keeps_whole_records_and_a_changed_type_keeps_the_payload(self):
        frames = [record(b"|HEADER=x\0"), record(b"|RECORD=1|Text=a\0"), record(b"\x01\x02", 1),
                  record(b"|RECORD=2|OwnerIndex=1\0")]
        data = sweep.join_frames(frames)
        self.assertEqual(sweep.split_frames(data), (frames, b""))
        self.assertEqual(sweep.split_frames(sweep.truncated_at_record(data)), (frames[:2], b""))
        changed, rest = sweep.split_frames(sweep.type_changed(data))
        self.assertEqual((changed[0], changed[1:], rest), ((0x7F, frames[0][1]), frames[1:], b""))
        # Not a record stream: cut in the middle, its first byte changed.
        self.assertEqual(sweep.truncated_at_record(b"\xff" * 9), b"\xff" * 4)
        self.assertEqual(sweep.type_changed(b"\x02abc"), b"\xfdabc")

    def test_fields_are_changed_in_place_or_added(self):
        payload = b"|RECORD=25|Text=NET|UniqueID=ABC\0"
        self.assertEqual(sweep.with_field(payload, b"uniqueid", b""), b"|RECORD=25|Text=NET|UniqueID=\0")
        self.assertEqual(sweep.with_field(payload, b"OwnerIndex", b"7"), b"|RECORD=25|Text=NET|UniqueID=ABC|OwnerIndex=7\0")
        self.assertEqual(sweep.record_kind((0, payload)), b"25")
        self.assertIsNone(sweep.record_kind((1, payload)))


class Sampling(unittest.TestCase):
    def test_one_seed_one_sample_in_order(self):
        cases = list(range(50))
        first = sweep.sampled(cases, 5, "155:stream-missing@schlib")
        self.assertEqual(first, sweep.sampled(cases, 5, "155:stream-missing@schlib"))
        self.assertEqual(first, sorted(first))
        self.assertEqual(len(set(first)), 5)
        self.assertNotEqual(first, sweep.sampled(cases, 5, "156:stream-missing@schlib"))
        self.assertEqual(sweep.sampled(cases[:3], 5, "x"), cases[:3])
        self.assertEqual(sweep.sampled(cases, None, "x"), cases)


class OnlyPatterns(unittest.TestCase):
    def test_a_generated_case_matches_by_its_name_its_class_on_the_base_or_its_class(self):
        case = sweep.Case("key-given-twice", "Board.PrjPcb[Design].Version", None, [])
        base = type("Base", (), {"name": "project"})()
        table = [
            ("key-given-twice:Board.PrjPcb[[]Design].Version@project", True),
            ("key-given-twice:*@project", True),
            ("key-given-twice@project", True),
            ("key-given-twice", True),
            ("key-given-twice@system", False),
            ("key-missing*", False),
        ]
        for pattern, matches in table:
            with self.subTest(pattern=pattern):
                self.assertEqual(sweep.only_matches([pattern], case, base), matches)


class Classification(unittest.TestCase):
    def classify(self, err, findings, product_has_findings=True):
        case = pathlib.Path("/tmp/sweep/cases/c")
        reference = {"err": [], "out": [], "counts": {"nets": 5}, "findings": []}
        run = sweep.Run(0, "", err)
        measured = ({"nets": 4}, findings if product_has_findings else None)
        return sweep.classify("c", "compile", run, ["Main.SchDoc"], measured, reference, case, []).kind

    def test_told_in_one_place_only_is_half_told(self):
        table = [
            ("warning: Main.SchDoc: lost", ["finding"], True, "told"),
            ("warning: Main.SchDoc: lost", [], True, "half told"),
            ("", ["finding"], True, "half told"),
            ("", [], True, "silent"),
            ("warning: something else", [], True, "silent"),
            # A product with no member for findings is told by standard error alone.
            ("warning: Main.SchDoc: lost", None, False, "told"),
            ("", None, False, "silent"),
        ]
        for err, findings, has, kind in table:
            with self.subTest(err=err, findings=findings):
                self.assertEqual(self.classify(err, findings, has), kind)

    def test_a_page_drawn_otherwise_counts_only_where_a_number_was_made_none(self):
        case = pathlib.Path("/tmp/sweep/cases/c")
        page = b'<svg><text>R1</text><text>4:02:33 PM</text><text>1/3/2027</text><path stroke="#000080"/></svg>'
        later = page.replace(b"4:02:33 PM", b"11:59:07 AM").replace(b"1/3/2027", b"1/4/2027")
        black = later.replace(b"#000080", b"#000000")

        def measure(svg):
            return {f"{sweep.DRAWN_AS} p0000.svg {sweep.hashlib.sha256(sweep.drawn_alike(svg)).hexdigest()[:16]}": 1}

        reference = {"err": [], "out": [], "counts": measure(page), "findings": []}
        told = "Warning: design source was read in part: Color of a Label, in Main.SchDoc"
        table = [
            # The clock the title block shows reads alike.
            ("number-garbled:Main.SchDoc/FileHeader/RECORD=4.Color@project", later, "", "whole"),
            ("number-garbled:Main.SchDoc/FileHeader/RECORD=4.Color@project", black, "", "silent"),
            ("number-garbled:Main.SchDoc/FileHeader/RECORD=4.Color@project", black, told, "told"),
            # A text that holds a number is drawn as stored, and an emptied one is a valid input.
            ("number-garbled:Main.SchDoc/FileHeader/RECORD=2.Designator@project", black, "", "whole"),
            ("field-emptied:Main.SchDoc/FileHeader/RECORD=4.Text@project", black, "", "whole"),
        ]
        for name, svg, err, kind in table:
            with self.subTest(name=name, kind=kind):
                outcome = sweep.classify(name, "design", sweep.Run(0, "", err), ["Main.SchDoc"], (measure(svg), None),
                                         reference, case, [])
                self.assertEqual(outcome.kind, kind)


# Three modules: A1 and A2 place one board, A3 another; a cable joins A1's entry to A3's pin.
SYSTEM = {"uniqueId": "S", "modules": [
    {"id": 1, "designator": "A1", "source": {"sourceProject": "..\\B\\One.PrjPcb"}, "entries": [{"id": 12}]},
    {"id": 2, "designator": "A2", "source": {"sourceProject": "..\\B\\One.PrjPcb"}, "entries": [{"id": 22}]},
    {"id": 3, "designator": "A3", "source": {"sourceProject": "..\\B\\Two.PrjPcb"},
     "components": [{"id": 31, "pins": [{"id": 301}]}]}],
    "connections": [{"id": 7, "entriesConnections": [{"id": 70, "entry1": 12, "pin": 301}]}]}


class ModuleTakenOut(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="damage-sweep-test-"))
        self.addCleanup(shutil.rmtree, self.folder)
        self.write("template")

    def write(self, name):
        (self.folder / name / "sys/System").mkdir(parents=True, exist_ok=True)
        with zipfile.ZipFile(self.folder / name / sweep.SYSTEM_DOCUMENT, "w") as document:
            document.writestr("logical.json", json.dumps(SYSTEM))

    def test_only_a_module_nothing_names_leaves_a_valid_smaller_system(self):
        cases = {c.target: c for c in sweep.module_cases(self.folder / "template", sweep.SYSTEM_DOCUMENT)
                 if c.klass == "module-missing"}
        table = [
            ("System.MbsDoc:A1", False),  # the cable still names its entry
            ("System.MbsDoc:A2", True),   # nothing names it, and A1 still places its board
            ("System.MbsDoc:A3", False),  # the cable names its pin, and no module places its board
        ]
        for target, valid in table:
            with self.subTest(target=target):
                self.write("case")
                cases[target].apply(self.folder / "case")
                self.assertEqual(sweep.module_left_no_trace(self.folder / "template", self.folder / "case"), valid)

    def test_a_valid_smaller_system_said_nothing_of_is_whole(self):
        reference = {"err": [], "out": [], "counts": {"nets": 5}, "findings": []}
        outcome = sweep.classify("c", "compile", sweep.Run(0, "", ""), ["System.MbsDoc"], ({"nets": 4}, []), reference,
                                 pathlib.Path("/tmp/sweep/cases/c"), [], valid_smaller=True)
        self.assertEqual(outcome.kind, "whole")


if __name__ == "__main__":
    sys.exit(unittest.main())
