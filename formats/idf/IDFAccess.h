#pragma once
// Access layer of the XML data files over libxml2: documents from files and
// text and back, the namespace prefixes that XPath expressions may use,
// child and parent searches by local name and namespace URI, and creation
// and deletion of elements. The navigation of IDF documents lies above it,
// in formats/idf/IDFNodes.h; the content of elements in IDFQuantities.h.
//
// Every lookup accepts a null document or element and then yields null, 0
// or "", so a chain of lookups over a missing part of a document simply
// ends in null. Names and URIs are UTF-8 and compared byte for byte.
//
// Ownership: a document belongs to the routine that obtained it and is
// released with IDFReleaseDoc; an XPath result of GetNodeSet belongs to the
// caller (xmlXPathFreeObject); elements belong to their document.

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <string>
#include <vector>

// The namespace of the IBA Data Format.
inline constexpr char IDFNamespaceURI[] = "http://idf.schemas.itn.pt";
// No element path of the program uses the "ndf" prefix; it is registered
// for XPath expressions only, with a URI of our own.
inline constexpr char NDFNamespaceURI[] = "urn:zorvik:ndf";
// The program's own namespace for the values that the IBA Data Format has
// no place for. Shared by every program that reads or writes the data files;
// it must never change, or existing files lose their own sections.
inline constexpr char ZORVIKNamespaceURI[] = "urn:zorvik:xzvk";
// Prefix under which the own namespace is declared on a written document.
inline constexpr char ZORVIKNamespacePrefix[] = "zorvik";

// One namespace: the prefix used in XPath expressions and its URI.
struct TNS {
  std::string Abbrev;
  std::string href;
};

class TListOfNS {
 public:
  std::vector<TNS> NS;  // indexed from 0

  TListOfNS() = default;
  TListOfNS(const TListOfNS&) = delete;
  TListOfNS& operator=(const TListOfNS&) = delete;
  virtual ~TListOfNS();

  void Add(const TNS& NS0);
  void Add(const std::string& Abbrev, const std::string& href);
  // Removes entry i (from 0); later entries move down; other i are ignored.
  void Delete(int i);
  // Registers every entry, in list order, as prefix -> URI in Context.
  void RegisterNS(xmlXPathContextPtr Context) const;
};

// Prefixes for XPath: "idf", "ndf", "zorvik"; null outside
// IDFAccessInitialization .. IDFAccessFinalization.
extern TListOfNS* ListOfNS;

// The declaration of the own namespace on the root of the document being
// written, together with that document. It is used only for elements of the
// same document and only while the declaration is still on its root, so a
// released or replaced document never leaves it dangling.
struct TOwnNamespace {
  xmlDocPtr Doc = nullptr;
  xmlNsPtr Ns = nullptr;
};
extern TOwnNamespace OwnNamespace;

// Creates ListOfNS with the three prefixes and clears OwnNamespace.
void IDFAccessInitialization();
// Frees ListOfNS and, once, the parser's global state.
void IDFAccessFinalization();

// --- Generic element and namespace operations -----------------------------

// Namespace URI of an element; "" for an element without namespace or null.
std::string NodeNamespaceURI(xmlNodePtr Node);

xmlNodePtr GetFirstChild(xmlNodePtr Node, const std::string& Name, const std::string& href);
xmlNodePtr GetNextChild(xmlNodePtr Node, const std::string& Name, const std::string& href);
// The parent element of Node when Node itself lies in namespace href.
xmlNodePtr GetParent(xmlNodePtr Node, const std::string& href);
// Unlinks Node from its document and frees it with its descendants.
void DeleteNode(xmlNodePtr Node);
void RegisterNameSpace(const std::string& Abbrev, const std::string& href);

// Evaluates XPath with the root as context node and the prefixes of
// ListOfNS; null when the evaluation fails or yields no node.
xmlXPathObjectPtr GetNodeSet(xmlDocPtr Doc, const std::string& XPath);
int NumberOfNodesInSet(xmlXPathObjectPtr Result);
// The i-th node, i from 1; null outside 1 .. count.
xmlNodePtr GetNodeFromSet(xmlXPathObjectPtr Result, int i);

// --- Documents --------------------------------------------------------------

// A document with a root element whose local name is exactly "idf" (its
// namespace is not examined).
bool IDFCheckDoc(xmlDocPtr Doc);
// Parse a file or a UTF-8 text; Doc is null when the input cannot be parsed
// or fails IDFCheckDoc. External entities and network access are never used.
void IDFGetDocFromFile(const std::string& FileName, xmlDocPtr& Doc);
void IDFGetDocFromMemory(const std::string& Text, xmlDocPtr& Doc);
// The document as UTF-8 text with its XML declaration; "" for null.
void IDFGetMemoryFromDoc(xmlDocPtr Doc, std::string& Text);
// Writes the document as UTF-8 to FileName through a temporary file in the
// same folder; false (and the previous file intact) when that fails.
bool IDFSaveDocToFile(xmlDocPtr Doc, const std::string& FileName);
// Frees the document (null allowed) and sets Doc to null.
void IDFReleaseDoc(xmlDocPtr& Doc);

// --- Elements in the IDF and the own namespace ----------------------------

xmlNodePtr IDFGetFirstChild(xmlNodePtr Node, const std::string& Name);
xmlNodePtr IDFGetNextChild(xmlNodePtr Node, const std::string& Name);
xmlNodePtr IDFGetParent(xmlNodePtr Node);
xmlNodePtr ZORVIKGetFirstChild(xmlNodePtr Node, const std::string& Name);
xmlNodePtr ZORVIKGetNextChild(xmlNodePtr Node, const std::string& Name);
// Local name; "" for null.
std::string IDFGetName(xmlNodePtr Node);
// An empty element Name appended to Parent, in Parent's namespace.
xmlNodePtr IDFNewChildNode(xmlNodePtr Parent, const std::string& Name);

// The first declaration of the own namespace on the root element, or null.
xmlNsPtr ZORVIKGetNS(xmlDocPtr Doc);
// Declares the own namespace on the root with the prefix "zorvik" and binds
// OwnNamespace to it; true when the declaration was made.
bool ZORVIKSetNS(xmlDocPtr Doc);
// Binds OwnNamespace to the document's own declaration, declaring it when
// the root has none; true when the document has one afterwards.
bool ZORVIKEnforceNS(xmlDocPtr Doc);
// An empty element Name in the own namespace appended to Parent; null (and
// nothing created) unless OwnNamespace is bound to Parent's document.
xmlNodePtr ZORVIKNewChildNode(xmlNodePtr Parent, const std::string& Name);
