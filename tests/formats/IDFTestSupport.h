#pragma once
// Helpers of the data-file tests: documents that release themselves and the
// paths of the fixtures and of the template.

#include <libxml/tree.h>

#include <string>

#include "formats/idf/IDFAccess.h"

namespace zorvik::test {

// A parsed document, released at the end of the scope.
class TDoc {
 public:
  TDoc() = default;
  explicit TDoc(xmlDocPtr Doc) : FDoc(Doc) {}
  ~TDoc() { IDFReleaseDoc(FDoc); }
  TDoc(const TDoc&) = delete;
  TDoc& operator=(const TDoc&) = delete;

  static TDoc FromText(const std::string& Text) {
    xmlDocPtr doc = nullptr;
    IDFGetDocFromMemory(Text, doc);
    return TDoc(doc);
  }
  static TDoc FromFile(const std::string& FileName) {
    xmlDocPtr doc = nullptr;
    IDFGetDocFromFile(FileName, doc);
    return TDoc(doc);
  }
  TDoc(TDoc&& Other) noexcept : FDoc(Other.FDoc) { Other.FDoc = nullptr; }

  xmlDocPtr get() const { return FDoc; }
  xmlDocPtr& ref() { return FDoc; }
  xmlNodePtr root() const { return FDoc ? xmlDocGetRootElement(FDoc) : nullptr; }
  explicit operator bool() const { return FDoc != nullptr; }

 private:
  xmlDocPtr FDoc = nullptr;
};

inline std::string Fixture(const std::string& Name) {
  return std::string(ZORVIK_FIXTURES_DIR) + "/idf/" + Name;
}

// The template as kept in the repository.
inline std::string TemplateFile() {
  return std::string(ZORVIK_FIXTURES_DIR) + "/../../data/xml/IDF_Template.xml";
}

// An IDF document (default namespace IDF, prefix z for the own namespace)
// around Body.
inline std::string IDFText(const std::string& Body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<idf xmlns=\"") +
         IDFNamespaceURI + "\" xmlns:z=\"" + ZORVIKNamespaceURI + "\">" + Body + "</idf>";
}

// Follows a path such as "i:sample/i:spectra/z:graphics" from Node; i: is
// the IDF namespace, z: the own one. Null when a step is missing.
inline xmlNodePtr Walk(xmlNodePtr Node, const std::string& Path) {
  std::size_t start = 0;
  while (Node && start < Path.size()) {
    std::size_t end = Path.find('/', start);
    if (end == std::string::npos) end = Path.size();
    const std::string step = Path.substr(start, end - start);
    const std::string name = step.substr(2);
    Node = step.compare(0, 2, "z:") == 0 ? ZORVIKGetFirstChild(Node, name)
                                         : IDFGetFirstChild(Node, name);
    start = end + 1;
  }
  return Node;
}

}  // namespace zorvik::test
