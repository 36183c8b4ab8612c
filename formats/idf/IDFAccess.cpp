#include "formats/idf/IDFAccess.h"

#include <libxml/parser.h>
#include <libxml/xpathInternals.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "platform/AtomicFile.h"

TListOfNS* ListOfNS = nullptr;
TOwnNamespace OwnNamespace;

namespace {

const xmlChar* X(const std::string& S) { return reinterpret_cast<const xmlChar*>(S.c_str()); }
const char* C(const xmlChar* S) { return reinterpret_cast<const char*>(S); }

// No DTD loading, no network, no external entities; the parser's own
// complaints go nowhere (a bad document is simply no document). Blank text
// between elements is dropped so that saved documents are indented anew.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;

bool IsElement(xmlNodePtr Node) { return Node && Node->type == XML_ELEMENT_NODE; }

bool Matches(xmlNodePtr Node, const std::string& Name, const std::string& href) {
  if (!IsElement(Node) || !Node->name || Name != C(Node->name)) return false;
  return NodeNamespaceURI(Node) == href;
}

xmlNodePtr Root(xmlDocPtr Doc) { return Doc ? xmlDocGetRootElement(Doc) : nullptr; }

// XPath errors are results (no node), not console output.
void SilentStructuredError(void*, xmlErrorPtr) {}

bool HasDeclaration(xmlDocPtr Doc, xmlNsPtr Ns) {
  const xmlNodePtr root = Root(Doc);
  if (!root || !Ns) return false;
  for (xmlNsPtr ns = root->nsDef; ns; ns = ns->next)
    if (ns == Ns) return true;
  return false;
}

// Parses Size bytes; Encoding null: as the document declares. A result that
// is no IDF document is released at once.
void ParseChecked(const char* Bytes, std::size_t Size, const char* Encoding, xmlDocPtr& Doc) {
  Doc = nullptr;
  if (Size == 0 || Size > static_cast<std::size_t>(INT_MAX)) return;
  Doc = xmlReadMemory(Bytes, static_cast<int>(Size), nullptr, Encoding, kParseOptions);
  if (Doc && !IDFCheckDoc(Doc)) IDFReleaseDoc(Doc);
}

}  // namespace

// --- TListOfNS --------------------------------------------------------------

TListOfNS::~TListOfNS() {
  while (!NS.empty()) NS.pop_back();
}

void TListOfNS::Add(const TNS& NS0) { NS.push_back(NS0); }

void TListOfNS::Add(const std::string& Abbrev, const std::string& href) {
  NS.push_back({Abbrev, href});
}

void TListOfNS::Delete(int i) {
  if (i < 0 || i >= static_cast<int>(NS.size())) return;
  NS.erase(NS.begin() + i);
}

void TListOfNS::RegisterNS(xmlXPathContextPtr Context) const {
  if (!Context) return;
  for (const TNS& ns : NS) xmlXPathRegisterNs(Context, X(ns.Abbrev), X(ns.href));
}

void IDFAccessInitialization() {
  xmlInitParser();
  delete ListOfNS;
  ListOfNS = new TListOfNS;
  RegisterNameSpace("idf", IDFNamespaceURI);
  RegisterNameSpace("ndf", NDFNamespaceURI);
  RegisterNameSpace("zorvik", ZORVIKNamespaceURI);
  OwnNamespace = {};
}

void IDFAccessFinalization() {
  delete ListOfNS;
  ListOfNS = nullptr;
  OwnNamespace = {};
  // The parser's global state is released once, when no document is alive
  // any more; releasing it after every document would pull it from under
  // documents still open (such as the template).
  xmlCleanupParser();
}

// --- Generic operations -----------------------------------------------------

std::string NodeNamespaceURI(xmlNodePtr Node) {
  if (!Node || !Node->ns || !Node->ns->href) return {};
  return C(Node->ns->href);
}

xmlNodePtr GetFirstChild(xmlNodePtr Node, const std::string& Name, const std::string& href) {
  if (!IsElement(Node)) return nullptr;
  for (xmlNodePtr child = Node->children; child; child = child->next)
    if (Matches(child, Name, href)) return child;
  return nullptr;
}

xmlNodePtr GetNextChild(xmlNodePtr Node, const std::string& Name, const std::string& href) {
  if (!Node) return nullptr;
  for (xmlNodePtr sibling = Node->next; sibling; sibling = sibling->next)
    if (Matches(sibling, Name, href)) return sibling;
  return nullptr;
}

xmlNodePtr GetParent(xmlNodePtr Node, const std::string& href) {
  if (!IsElement(Node) || NodeNamespaceURI(Node) != href) return nullptr;
  // The root's parent is the document, which is no element.
  return IsElement(Node->parent) ? Node->parent : nullptr;
}

void DeleteNode(xmlNodePtr Node) {
  if (!Node) return;
  xmlUnlinkNode(Node);
  xmlFreeNode(Node);
}

void RegisterNameSpace(const std::string& Abbrev, const std::string& href) {
  if (ListOfNS) ListOfNS->Add(Abbrev, href);
}

xmlXPathObjectPtr GetNodeSet(xmlDocPtr Doc, const std::string& XPath) {
  if (!Doc) return nullptr;
  xmlXPathContextPtr context = xmlXPathNewContext(Doc);
  if (!context) return nullptr;
  context->error = SilentStructuredError;
  if (ListOfNS) ListOfNS->RegisterNS(context);
  context->node = xmlDocGetRootElement(Doc);
  xmlXPathObjectPtr result = xmlXPathEvalExpression(X(XPath), context);
  xmlXPathFreeContext(context);
  if (result && (!result->nodesetval || result->nodesetval->nodeNr <= 0)) {
    xmlXPathFreeObject(result);
    return nullptr;
  }
  return result;
}

int NumberOfNodesInSet(xmlXPathObjectPtr Result) {
  if (!Result || !Result->nodesetval) return 0;
  return Result->nodesetval->nodeNr;
}

xmlNodePtr GetNodeFromSet(xmlXPathObjectPtr Result, int i) {
  if (i < 1 || i > NumberOfNodesInSet(Result)) return nullptr;
  return Result->nodesetval->nodeTab[i - 1];
}

// --- Documents --------------------------------------------------------------

bool IDFCheckDoc(xmlDocPtr Doc) {
  const xmlNodePtr root = Root(Doc);
  return root && root->name && std::strcmp(C(root->name), "idf") == 0;
}

void IDFGetDocFromFile(const std::string& FileName, xmlDocPtr& Doc) {
  Doc = nullptr;
  // The file is read here, so that its name is only ever a file name (never a
  // URL, never decompressed behind the caller's back).
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return;
  const std::string text = bytes.str();
  // A file carries its own encoding (declaration or byte-order mark).
  ParseChecked(text.data(), text.size(), nullptr, Doc);
  // The file name, for messages about its content.
  if (Doc && !Doc->URL) Doc->URL = xmlStrdup(reinterpret_cast<const xmlChar*>(FileName.c_str()));
}

void IDFGetDocFromMemory(const std::string& Text, xmlDocPtr& Doc) {
  // Program text is UTF-8, whatever an XML declaration inside it says.
  ParseChecked(Text.data(), Text.size(), "UTF-8", Doc);
}

void IDFGetMemoryFromDoc(xmlDocPtr Doc, std::string& Text) {
  Text.clear();
  if (!Doc) return;
  xmlChar* buffer = nullptr;
  int size = 0;
  xmlDocDumpFormatMemoryEnc(Doc, &buffer, &size, "UTF-8", 1);
  if (buffer && size > 0) Text.assign(C(buffer), static_cast<std::size_t>(size));
  xmlFree(buffer);
}

bool IDFSaveDocToFile(xmlDocPtr Doc, const std::string& FileName) {
  std::string text;
  IDFGetMemoryFromDoc(Doc, text);
  if (text.empty()) return false;
  int error = 0;
  if (zorvik::platform::WriteFileAtomically(FileName, text, &error)) return true;
  if (MessageDlgX)
    MessageDlgX->ShowWriteFileError(FileName,
                                    zorvik::platform::AtomicWriteErrorText(FileName, error));
  return false;
}

void IDFReleaseDoc(xmlDocPtr& Doc) {
  if (Doc) {
    if (OwnNamespace.Doc == Doc) OwnNamespace = {};
    xmlFreeDoc(Doc);
  }
  Doc = nullptr;
}

// --- The two namespaces -----------------------------------------------------

xmlNodePtr IDFGetFirstChild(xmlNodePtr Node, const std::string& Name) {
  return GetFirstChild(Node, Name, IDFNamespaceURI);
}
xmlNodePtr IDFGetNextChild(xmlNodePtr Node, const std::string& Name) {
  return GetNextChild(Node, Name, IDFNamespaceURI);
}
xmlNodePtr IDFGetParent(xmlNodePtr Node) { return GetParent(Node, IDFNamespaceURI); }
xmlNodePtr ZORVIKGetFirstChild(xmlNodePtr Node, const std::string& Name) {
  return GetFirstChild(Node, Name, ZORVIKNamespaceURI);
}
xmlNodePtr ZORVIKGetNextChild(xmlNodePtr Node, const std::string& Name) {
  return GetNextChild(Node, Name, ZORVIKNamespaceURI);
}

std::string IDFGetName(xmlNodePtr Node) {
  if (!Node || !Node->name) return {};
  return C(Node->name);
}

xmlNodePtr IDFNewChildNode(xmlNodePtr Parent, const std::string& Name) {
  if (!IsElement(Parent)) return nullptr;
  // No namespace given: the new element takes its parent's.
  return xmlNewChild(Parent, nullptr, X(Name), nullptr);
}

xmlNsPtr ZORVIKGetNS(xmlDocPtr Doc) {
  const xmlNodePtr root = Root(Doc);
  if (!root) return nullptr;
  for (xmlNsPtr ns = root->nsDef; ns; ns = ns->next)
    if (ns->href && std::strcmp(C(ns->href), ZORVIKNamespaceURI) == 0) return ns;
  return nullptr;
}

bool ZORVIKSetNS(xmlDocPtr Doc) {
  const xmlNodePtr root = Root(Doc);
  xmlNsPtr ns = root ? xmlNewNs(root, reinterpret_cast<const xmlChar*>(ZORVIKNamespaceURI),
                                reinterpret_cast<const xmlChar*>(ZORVIKNamespacePrefix))
                     : nullptr;
  OwnNamespace = ns ? TOwnNamespace{Doc, ns} : TOwnNamespace{};
  return ns != nullptr;
}

bool ZORVIKEnforceNS(xmlDocPtr Doc) {
  if (xmlNsPtr ns = ZORVIKGetNS(Doc)) {
    OwnNamespace = {Doc, ns};
    return true;
  }
  return ZORVIKSetNS(Doc);
}

xmlNodePtr ZORVIKNewChildNode(xmlNodePtr Parent, const std::string& Name) {
  if (!IsElement(Parent) || !OwnNamespace.Doc || Parent->doc != OwnNamespace.Doc) return nullptr;
  if (!HasDeclaration(OwnNamespace.Doc, OwnNamespace.Ns)) return nullptr;
  return xmlNewChild(Parent, OwnNamespace.Ns, X(Name), nullptr);
}
