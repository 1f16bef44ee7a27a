#include "design/internal/project/project_documents.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/project/project_test_support.hpp"

namespace norvex::design::internal::project {
namespace {

// "section:normalized path" per document, "-" for a document without one, "*" after a device sheet.
std::string listed(const std::vector<ProjectDocument>& documents) {
  std::string out;
  for (const auto& d : documents) {
    if (!out.empty()) out += ' ';
    out += std::string(d.section) + ":" + std::string(d.normalized_path.value_or("-")) + (d.is_device_sheet ? "*" : "");
  }
  return out;
}

TEST(ProjectDocuments, TheTwoPassesReadDocumentSectionsTheirOwnWay) {
  struct Case {
    std::string text;
    std::string numbered;
    std::string documents;
    std::string pathless = "";  // the "[Document" sections the second pass finds no path in
  };
  for (const Case& c : std::initializer_list<Case>{
           // A gap ends the numbered sections; the prefix pass reads every one.
           {"[Document1]\nDocumentPath=a.SchDoc\n[Document2]\nDocumentPath=b.SchDoc\n[Document4]\nDocumentPath=d.SchDoc\n",
            "Document1:a.SchDoc Document2:b.SchDoc", "Document1:a.SchDoc Document2:b.SchDoc Document4:d.SchDoc"},
           // Numbered names compare exactly, the prefix ignores case.
           {"[document1]\nDocumentPath=a.SchDoc\n", "", "document1:a.SchDoc"},
           // One identity: the first document stays in the first pass, the last replaces it in place in the second.
           {"[Document1]\nDocumentPath=a.SchDoc\n[Document2]\nDocumentPath=A.schdoc\n[Document3]\nDocumentPath=c.SchDoc\n",
            "Document1:a.SchDoc Document3:c.SchDoc", "Document2:A.schdoc Document3:c.SchDoc"},
           // The first value of a key against the last: the documents hold both.
           {"[Document1]\nDocumentPath=first.SchDoc\nDocumentPath=last.SchDoc\n", "Document1:first.SchDoc",
            "Document1:last.SchDoc Document1:first.SchDoc"},
           // A document without a usable path.
           {"[Document1]\nDocumentUniqueId=X\n[Document2]\nDocumentPath=.\n[Document3]\nDocumentPath=\n",
            "Document1:- Document2:- Document3:-", "", "Document1 Document2 Document3"},
           // Device sheets by number; one with a document's path is left out and leaves the document in place;
           // folders and unnumbered names never count.
           {"[Document1]\nDocumentPath=a.SchDoc\n[DeviceSheet10]\nDocumentPath=ten.SchDoc\n[DeviceSheet2]\nDocumentPath=A.SCHDOC\n"
            "[devicesheet3]\nDocumentPath=three.SchDoc\n[DeviceSheetFolder1]\nDocumentPath=f.SchDoc\n[DeviceSheetX]\n"
            "DocumentPath=x.SchDoc\n[DeviceSheet4]\n",
            "Document1:a.SchDoc devicesheet3:three.SchDoc* DeviceSheet10:ten.SchDoc*",
            "Document1:a.SchDoc devicesheet3:three.SchDoc* DeviceSheet10:ten.SchDoc*"},
           // Numbered sections by number, whatever their order; a leading zero makes no number; the
           // sections of one name make one document, the prefix pass reads each on its own (and a
           // section without a path whose name gives a document elsewhere names nothing lost).
           {"[Document2]\nDocumentPath=b.SchDoc\n[Document01]\nDocumentPath=z.SchDoc\n[Document1]\nDocumentUniqueId=U\n"
            "[Document1]\nDocumentPath=a.SchDoc\n",
            "Document1:a.SchDoc Document2:b.SchDoc", "Document2:b.SchDoc Document01:z.SchDoc Document1:a.SchDoc"},
           // A header holding "=" is read by the prefix pass as its canonical line, trimmed around the "=".
           {"[Document1 = x]\nDocumentPath=a.SchDoc\n", "", "Document1=x:a.SchDoc"},
           // An indented header is a header for the reader, not for the prefix pass; the document
           // the prefix pass loses follows from the numbered ones.
           {"[Document1]\nDocumentPath=a.SchDoc\n  [Document2]\nDocumentPath=c.SchDoc\n",
            "Document1:a.SchDoc Document2:c.SchDoc", "Document1:c.SchDoc Document1:a.SchDoc"},
           // Bare CR line ends read as lines by both passes.
           {"[Document1]\rDocumentPath=a.SchDoc\r[Document2]\rDocumentPath=b.PcbDoc\r",
            "Document1:a.SchDoc Document2:b.PcbDoc", "Document1:a.SchDoc Document2:b.PcbDoc"},
       }) {
    const PrjPcbProject p = parse_test_project(c.text);
    EXPECT_EQ(listed(p.numbered_documents), c.numbered) << c.text;
    EXPECT_EQ(listed(p.documents), c.documents) << c.text;
    std::string pathless;
    for (const std::string_view section : p.pathless_document_sections) pathless += (pathless.empty() ? "" : " ") + std::string(section);
    EXPECT_EQ(pathless, c.pathless) << c.text;
  }
}

TEST(ProjectDocuments, DocumentsKeepTheirEntriesAndIds) {
  const PrjPcbProject p =
      parse_test_project("[Document1]\nDocumentPath=Sheets\\Main.SchDoc\nDocumentUniqueId=ABC\nDocumentPath=Other.SchDoc\n");
  ASSERT_EQ(p.numbered_documents.size(), 1u);
  EXPECT_EQ(p.numbered_documents[0].document_path, "Sheets\\Main.SchDoc");
  EXPECT_EQ(p.numbered_documents[0].document_unique_id, "ABC");
  EXPECT_EQ(p.numbered_documents[0].entries.size(), 2u);
  ASSERT_EQ(p.documents.size(), 2u);
  EXPECT_EQ(p.documents[0].entries.size(), 3u);
  EXPECT_EQ(p.documents[0].normalized_path, "Other.SchDoc");
  EXPECT_EQ(p.documents[1].normalized_path, "Sheets/Main.SchDoc");
}

TEST(ProjectDocuments, FiltersSelectBySixLetterExtension) {
  const PrjPcbProject p = parse_test_project(
      "[Document1]\nDocumentPath=a.SchDoc\n[Document2]\nDocumentPath=Board.PcbDoc\n[Document3]\n"
      "DocumentPath=dir.schdoc/readme\n[Document4]\nDocumentPath=notes.SchDocx\n[Document5]\nDocumentPath=b.SCHDOC\n"
      "[Document7]\nDocumentPath=Late.PcbDoc\n");
  auto sections = [](const std::vector<const ProjectDocument*>& docs) {
    std::string out;
    for (const auto* d : docs) out += std::string(d->section) + " ";
    return out;
  };
  EXPECT_EQ(sections(project_schdoc_documents(p)), "Document1 Document5 ");
  EXPECT_EQ(sections(numbered_schdoc_documents(p)), "Document1 Document5 ");
  // A board after a gap in the numbering is a board of the project as a sheet there would be.
  EXPECT_EQ(sections(project_pcb_documents(p)), "Document2 Document7 ");
}

}  // namespace
}  // namespace norvex::design::internal::project
