/*
 * Checks the layer that reads, searches, edits and writes IDF documents as libxml2 trees. A test
 * loads a fixture or a short text, finds nodes by path, by number or by reference, and compares
 * contents or node pointers, as two ways to the same element must end at the same node. Two
 * globals are shared between documents: ListOfNS with the known namespaces, and OwnNamespace,
 * which ZORVIKEnforceNS binds to one document at a time and which is cleared when that document is
 * released. The global test environment initialises the layer once, so no test does it here.
 */
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/StringUtils.h"
#include "formats/idf/IDFQuantities.h"
#include "tests/common/TestEnvironment.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::test::Fixture;
using zorvik::test::IDFText;
using zorvik::test::TDoc;
using zorvik::test::Walk;

namespace {

// Counts only the declarations written on Node itself, not those inherited from its ancestors.
// Comparing the number before and after a call shows whether a namespace was declared a second
// time. A null node counts as 0.
int NumberOfDeclarations(xmlNodePtr Node) {
  int n = 0;
  for (xmlNsPtr ns = Node ? Node->nsDef : nullptr; ns; ns = ns->next) ++n;
  return n;
}

// --- Documents --------------------------------------------------------------

TEST(IDFDocuments, FileMemoryAndFileAgain) {
  TDoc doc = TDoc::FromFile(Fixture("own_file.xml"));
  ASSERT_TRUE(doc);
  EXPECT_TRUE(IDFCheckDoc(doc.get()));
  // The ampersand is escaped in the XML, so the plain character here shows that content is
  // returned decoded; the same check after the round trip shows that it was escaped again on
  // writing.
  EXPECT_EQ(IDFGetContent(Walk(doc.root(), "i:sample/i:description")), "Au & Si");

  std::string text;
  IDFGetMemoryFromDoc(doc.get(), text);
  // rfind with position 0 can only match at the start, so this tests a prefix.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  TDoc again = TDoc::FromText(text);
  ASSERT_TRUE(again);
  EXPECT_EQ(IDFGetContent(Walk(again.root(), "i:sample/i:description")), "Au & Si");
  EXPECT_EQ(IDFGetContent(Walk(again.root(), "i:attributes/z:filetype")), "xzvk");

  zorvik::test::TTestFolder folder("save");
  const std::string file = folder.Str() + "/saved.xzvk";
  ASSERT_TRUE(IDFSaveDocToFile(again.get(), file));
  TDoc saved = TDoc::FromFile(file);
  ASSERT_TRUE(saved);
  std::string savedText;
  IDFGetMemoryFromDoc(saved.get(), savedText);
  // Written to memory, saved, loaded and written once more, the text must be the same to the byte;
  // anything lost or reformatted on the way through the file would show here.
  EXPECT_EQ(savedText, text);

  // Filled beforehand, to show that a null document empties the string instead of leaving it as it
  // was.
  std::string empty = "x";
  IDFGetMemoryFromDoc(nullptr, empty);
  EXPECT_EQ(empty, "");
  EXPECT_FALSE(IDFSaveDocToFile(nullptr, folder.Str() + "/none.xzvk"));
  EXPECT_FALSE(std::filesystem::exists(folder.Str() + "/none.xzvk"));
}

// Program text is UTF-8 whatever its declaration claims; a file is read in
// the encoding it declares.
TEST(IDFDocuments, Encodings) {
  TDoc memory = TDoc::FromText(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><idf><a>\xC3\x85ngstr\xC3\xB6m</a></idf>");
  ASSERT_TRUE(memory);
  // If the declaration were believed, the two bytes C3 85 would count as two Latin-1 characters
  // and come back as four bytes.
  EXPECT_EQ(IDFGetContent(GetFirstChild(memory.root(), "a", "")), "\xC3\x85ngstr\xC3\xB6m");

  zorvik::test::TTestFolder folder("latin1");
  const std::string file = folder.Str() + "/latin1.xml";
  std::ofstream(file, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><idf><a>\xC5</a></idf>";
  TDoc latin1 = TDoc::FromFile(file);
  ASSERT_TRUE(latin1);
  // Here the declaration counts: the single Latin-1 byte C5 is U+00C5, which is C3 85 in UTF-8.
  EXPECT_EQ(IDFGetContent(GetFirstChild(latin1.root(), "a", "")), "\xC3\x85");
  std::string text;
  IDFGetMemoryFromDoc(latin1.get(), text);
  EXPECT_NE(text.find("encoding=\"UTF-8\""), std::string::npos);
  // On writing, the character appears as its UTF-8 bytes and not as a numeric character reference.
  EXPECT_NE(text.find("<a>\xC3\x85</a>"), std::string::npos);
}

TEST(IDFDocuments, DamagedInputGivesNoDocument) {
  // The reasons differ: text that is not well-formed, a root with another name (names are
  // case-sensitive, so IDF is not idf), a second root, a zero byte and invalid UTF-8. The zero
  // byte needs the explicit length of 12, 5 + 1 + 6, because a plain literal would end at it.
  const std::vector<std::string> texts = {
      "",
      "not XML at all",
      IDFText("<sample><spectra>").substr(0, 60),  // truncated
      "<idf xmlns=\"http://idf.schemas.itn.pt\"><sample></idf>",
      "<IDF xmlns=\"http://idf.schemas.itn.pt\"/>",
      "<zorvik/>",
      "<x:idf xmlns:x=\"urn:other\"><a/></x:idf><second/>",
      std::string("<idf>\0</idf>", 12),
      "<idf>\xFF\xFE</idf>",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // A value that is neither null nor a document. The call must overwrite it without reading or
    // freeing it, so a caller never keeps an old pointer after a failure.
    xmlDocPtr doc = reinterpret_cast<xmlDocPtr>(1);
    IDFGetDocFromMemory(text, doc);
    EXPECT_EQ(doc, nullptr);
  }
  xmlDocPtr doc = nullptr;
  IDFGetDocFromFile(Fixture("missing.xml"), doc);
  EXPECT_EQ(doc, nullptr);
  IDFGetDocFromFile(ZORVIK_FIXTURES_DIR "/idf", doc);  // a folder
  EXPECT_EQ(doc, nullptr);
  IDFReleaseDoc(doc);  // null is allowed
  EXPECT_EQ(doc, nullptr);
}

// The root's namespace is not examined, and external entities are never
// loaded into a document.
TEST(IDFDocuments, RootWithoutNamespaceAndExternalEntities) {
  TDoc doc = TDoc::FromFile(Fixture("no_namespace.xml"));
  ASSERT_TRUE(doc);
  EXPECT_TRUE(IDFCheckDoc(doc.get()));
  // The IDF look-ups search by namespace, so they find nothing in a document that passed the
  // check. GetFirstChild with an empty URI finds the same elements.
  EXPECT_EQ(IDFGetFirstChild(doc.root(), "sample"), nullptr);
  EXPECT_EQ(IDFAttributesPtr(doc.get()), nullptr);
  EXPECT_EQ(IDFNumberOfSamples(doc.get()), 0);
  xmlNodePtr sample = GetFirstChild(doc.root(), "sample", "");
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(IDFGetContent(GetFirstChild(sample, "description", "")), "no namespace");

  zorvik::test::TTestFolder folder("entity");
  const std::string secret = folder.Str() + "/secret.txt";
  // The file really exists, so the empty content below means that it was not loaded, not that it
  // could not be found. The document itself is still accepted.
  std::ofstream(secret) << "SECRET";
  TDoc entity = TDoc::FromText("<!DOCTYPE idf [<!ENTITY s SYSTEM \"file://" + secret +
                               "\">]><idf><a>&s;</a></idf>");
  ASSERT_TRUE(entity);
  EXPECT_EQ(IDFGetContent(GetFirstChild(entity.root(), "a", "")), "");
}

// Releasing one document leaves another (the template) fully usable.
TEST(IDFDocuments, ReleaseLeavesOtherDocumentsAlive) {
  TDoc kept = TDoc::FromFile(Fixture("own_file.xml"));
  ASSERT_TRUE(kept);
  // Each pass ends the life of its document. If a release also tore down state that libxml2 shares
  // between documents, the search, the new node and the output of the kept one could fail
  // afterwards.
  for (int k = 0; k < 3; ++k) {
    TDoc other = TDoc::FromFile(Fixture("foreign_two_samples.xml"));
    ASSERT_TRUE(other);
  }
  EXPECT_EQ(IDFNumberOfSamples(kept.get()), 1);
  xmlNodePtr note = IDFNewChildNode(IDFRootNotesPtr(kept.get()), "note");
  IDFWriteContent(note, std::string("still alive"));
  std::string text;
  IDFGetMemoryFromDoc(kept.get(), text);
  EXPECT_NE(text.find("still alive"), std::string::npos);
}

// --- Namespaces and node sets ---------------------------------------------

TEST(IDFNamespaces, ListOfNSOrderAndDelete) {
  ASSERT_NE(ListOfNS, nullptr);
  ASSERT_EQ(ListOfNS->NS.size(), 3u);
  // The order is fixed: other checks and callers may count on idf, ndf and zorvik at positions 0
  // to 2.
  EXPECT_EQ(ListOfNS->NS[0].Abbrev, "idf");
  EXPECT_EQ(ListOfNS->NS[0].href, "http://idf.schemas.itn.pt");
  EXPECT_EQ(ListOfNS->NS[1].Abbrev, "ndf");
  EXPECT_EQ(ListOfNS->NS[2].Abbrev, "zorvik");
  EXPECT_EQ(ListOfNS->NS[2].href, ZORVIKNamespaceURI);

  TListOfNS list;
  list.Add({"a", "urn:a"});
  list.Add("b", "urn:b");
  list.Add("c", "urn:c");
  // Positions start at 0, so with three entries both -1 and 3 are outside and must be ignored.
  // Deleting 0 then moves the others down by one.
  list.Delete(-1);
  list.Delete(3);
  ASSERT_EQ(list.NS.size(), 3u);
  list.Delete(0);
  ASSERT_EQ(list.NS.size(), 2u);
  EXPECT_EQ(list.NS[0].Abbrev, "b");
  EXPECT_EQ(list.NS[1].Abbrev, "c");
}

TEST(IDFNamespaces, NodeSets) {
  TDoc doc = TDoc::FromFile(Fixture("foreign_two_samples.xml"));
  ASSERT_TRUE(doc);
  xmlXPathObjectPtr spectra = IDFGetSpectrumSet(doc.get());
  ASSERT_EQ(NumberOfNodesInSet(spectra), 2);
  // Nodes in a set are numbered from 1, unlike the entries of ListOfNS. With two spectra, 0 and 3
  // are both outside and give null.
  EXPECT_EQ(GetNodeFromSet(spectra, 0), nullptr);
  EXPECT_EQ(GetNodeFromSet(spectra, 3), nullptr);
  EXPECT_EQ(IDFGetName(GetNodeFromSet(spectra, 2)), "spectrum");
  // The caller owns the result object and must free it. The nodes in it belong to the document and
  // stay valid.
  xmlXPathFreeObject(spectra);

  // A search without hits gives null instead of an empty set, the same as a malformed expression,
  // an unknown prefix or a null document. Callers need a single test, and have nothing to free in
  // that case.
  EXPECT_EQ(GetNodeSet(doc.get(), "//idf:nothing"), nullptr);
  EXPECT_EQ(GetNodeSet(doc.get(), "//zorvik:graphics"), nullptr);
  EXPECT_EQ(GetNodeSet(doc.get(), "///[unbalanced"), nullptr);
  EXPECT_EQ(GetNodeSet(doc.get(), "//unknownprefix:x"), nullptr);
  EXPECT_EQ(GetNodeSet(doc.get(), "count(//idf:sample)"), nullptr);  // no node set
  EXPECT_EQ(GetNodeSet(nullptr, "//idf:sample"), nullptr);
  EXPECT_EQ(NumberOfNodesInSet(nullptr), 0);
  EXPECT_EQ(GetNodeFromSet(nullptr, 1), nullptr);

  EXPECT_EQ(IDFNumberOfSamples(doc.get()), 2);
  EXPECT_EQ(IDFSamplePtr(doc.get(), 0), nullptr);
  EXPECT_EQ(IDFSamplePtr(doc.get(), 3), nullptr);
  // Spectra are numbered through the whole document and not per sample: number 2 is the spectrum
  // found in the second sample.
  EXPECT_EQ(IDFSpectrumPtr(doc.get(), 2), Walk(IDFSamplePtr(doc.get(), 2), "i:spectra/i:spectrum"));
}

// The own namespace is used only in the document it is bound to and only
// while that document lives.
TEST(IDFNamespaces, OwnNamespaceIsBoundToItsDocument) {
  TDoc plain = TDoc::FromText("<idf xmlns=\"http://idf.schemas.itn.pt\"><notes/></idf>");
  ASSERT_TRUE(plain);
  // Clears what earlier tests may have bound, so that the result does not depend on the order of
  // the tests.
  OwnNamespace = {};
  xmlNodePtr notes = IDFRootNotesPtr(plain.get());
  // With no binding nothing is created at all; an element without the namespace would be invisible
  // to the look-ups that search for it.
  EXPECT_EQ(ZORVIKNewChildNode(notes, "x"), nullptr);
  EXPECT_EQ(notes->children, nullptr);
  EXPECT_EQ(ZORVIKGetNS(plain.get()), nullptr);

  EXPECT_TRUE(ZORVIKEnforceNS(plain.get()));
  // The default IDF declaration and the one just added to the root.
  EXPECT_EQ(NumberOfDeclarations(plain.root()), 2);
  xmlNsPtr own = ZORVIKGetNS(plain.get());
  ASSERT_NE(own, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(own->prefix), "zorvik");
  xmlNodePtr created = ZORVIKNewChildNode(notes, "graphics");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(ZORVIKGetFirstChild(notes, "graphics"), created);
  // Both look-ups use the same local name; only the namespace keeps own elements apart from those
  // of IDF.
  EXPECT_EQ(IDFGetFirstChild(notes, "graphics"), nullptr);
  EXPECT_TRUE(ZORVIKEnforceNS(plain.get()));  // a second call declares nothing more
  EXPECT_EQ(NumberOfDeclarations(plain.root()), 2);

  // A document that declares the own namespace under another prefix keeps it.
  TDoc declared = TDoc::FromFile(Fixture("own_file.xml"));
  ASSERT_TRUE(declared);
  const int before = NumberOfDeclarations(declared.root());
  EXPECT_TRUE(ZORVIKEnforceNS(declared.get()));
  // An unchanged count shows that the existing declaration was found by its URI and reused.
  EXPECT_EQ(NumberOfDeclarations(declared.root()), before);
  EXPECT_EQ(OwnNamespace.Ns, ZORVIKGetNS(declared.get()));
  // Bound to the second document now: the first gets no own elements.
  EXPECT_EQ(ZORVIKNewChildNode(notes, "y"), nullptr);
  xmlNodePtr attributes = IDFAttributesPtr(declared.get());
  ASSERT_NE(ZORVIKNewChildNode(attributes, "extra"), nullptr);

  // Released: nothing is left pointing into it.
  IDFReleaseDoc(declared.ref());
  // OwnNamespace.Ns points into the tree of the document. Left in place after the release, it
  // would let the next ZORVIKNewChildNode work with freed memory.
  EXPECT_EQ(OwnNamespace.Doc, nullptr);
  EXPECT_EQ(OwnNamespace.Ns, nullptr);
  EXPECT_EQ(ZORVIKNewChildNode(notes, "z"), nullptr);

  // A prefix "zorvik" taken by another URI: the declaration cannot be made.
  TDoc clash = TDoc::FromText("<idf xmlns:zorvik=\"urn:other\"><a/></idf>");
  ASSERT_TRUE(clash);
  // One element cannot declare a prefix twice with different URIs, so the call has to report
  // failure, and no own element can be made in this document afterwards.
  EXPECT_FALSE(ZORVIKEnforceNS(clash.get()));
  EXPECT_EQ(ZORVIKNewChildNode(GetFirstChild(clash.root(), "a", ""), "b"), nullptr);
  EXPECT_FALSE(ZORVIKSetNS(nullptr));
}

// --- Elements ---------------------------------------------------------------

TEST(IDFElements, ChildrenParentsCreationAndDeletion) {
  TDoc doc = TDoc::FromFile(Fixture("own_file.xml"));
  ASSERT_TRUE(doc);
  xmlNodePtr spectrum = IDFSpectrumPtr(doc.get(), 1);
  ASSERT_NE(spectrum, nullptr);
  xmlNodePtr data = IDFDataPtr(doc.get(), spectrum);
  xmlNodePtr total = IDFSimulationPtr(doc.get(), spectrum, 1);
  xmlNodePtr pileup = IDFSimulationPtr(doc.get(), spectrum, 2);
  // Number 0 is treated as 1, while a number past the last simulation gives null.
  EXPECT_EQ(IDFSimulationPtr(doc.get(), spectrum, 0), total);
  EXPECT_EQ(IDFSimulationPtr(doc.get(), spectrum, 3), nullptr);
  EXPECT_EQ(IDFGetNextChild(total, "simulation"), pileup);
  EXPECT_EQ(IDFSpectrumPtrForData(data), spectrum);
  EXPECT_EQ(IDFSpectrumPtrForSimulation(pileup), spectrum);
  // The upward look-ups check the kind of element they start from. A simulation given as data
  // yields null, although its parent is the same spectrum.
  EXPECT_EQ(IDFSpectrumPtrForData(total), nullptr);
  EXPECT_EQ(IDFSpectrumPtrForSimulation(data), nullptr);
  EXPECT_EQ(IDFSamplePtrForSpectrum(spectrum), IDFSamplePtr(doc.get(), 1));
  EXPECT_EQ(IDFSamplePtrForSpectrum(data), nullptr);

  // Parents only from an element of the namespace asked for; the root has no
  // parent element.
  xmlNodePtr smoothed = IDFSmoothedDataPtr(doc.get(), spectrum);
  ASSERT_NE(smoothed, nullptr);
  // The smoothed data belong to the own namespace, so the IDF variant refuses to start from them
  // even though a parent exists.
  EXPECT_EQ(IDFGetParent(smoothed), nullptr);
  EXPECT_EQ(GetParent(smoothed, ZORVIKNamespaceURI), Walk(spectrum, "z:processeddata"));
  // In libxml2 the parent of the root is the document node, which must not be handed out as an
  // element.
  EXPECT_EQ(IDFGetParent(doc.root()), nullptr);
  EXPECT_EQ(IDFGetParent(nullptr), nullptr);

  // A new child takes its parent's namespace.
  xmlNodePtr note = IDFNewChildNode(IDFRootNotesPtr(doc.get()), "note");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(NodeNamespaceURI(note), IDFNamespaceURI);
  // The new note comes after the one already in the fixture: children are appended, not put in
  // front.
  EXPECT_EQ(IDFGetNextChild(IDFGetFirstChild(IDFRootNotesPtr(doc.get()), "note"), "note"), note);
  EXPECT_EQ(IDFNewChildNode(nullptr, "note"), nullptr);

  // Frees the element, so data must not be used from here on; the check looks it up again from the
  // spectrum.
  DeleteNode(data);
  EXPECT_EQ(IDFDataPtr(doc.get(), spectrum), nullptr);
  DeleteNode(nullptr);
  EXPECT_EQ(IDFGetName(nullptr), "");
  EXPECT_EQ(GetFirstChild(nullptr, "x", ""), nullptr);
  EXPECT_EQ(GetNextChild(nullptr, "x", ""), nullptr);
}

TEST(IDFElements, ReferencesResolveToTrimmedIds) {
  TDoc doc = TDoc::FromFile(Fixture("references.xml"));
  ASSERT_TRUE(doc);
  xmlNodePtr spectrum = IDFSpectrumPtr(doc.get(), 1);
  xmlNodePtr beam = IDFBeamPtr(doc.get(), spectrum);
  ASSERT_NE(beam, nullptr);
  // The spectrum only refers to the beam; the id shows that the element returned is the one in the
  // repository and not the reference.
  EXPECT_EQ(IDFGetId(beam), "b1");
  EXPECT_DOUBLE_EQ(IDFGetEnergy(IDFGetFirstChild(beam, "beamenergy"), 0), 3e6);
  // A geometry element whose reference matches no id gives nothing.
  EXPECT_NE(IDFGetFirstChild(spectrum, "geometry"), nullptr);
  // An unresolved reference yields null and not the element that holds it, so a caller cannot take
  // an empty geometry for a real one.
  EXPECT_EQ(IDFGeometryPtr(doc.get(), spectrum), nullptr);
  // Without a reference the element itself.
  EXPECT_EQ(IDFDetectionPtr(doc.get(), spectrum), IDFGetFirstChild(spectrum, "detection"));

  // Gets calibration n and reads its first parameter. The values differ, 10000 and 20000, and so
  // tell which calibration the number selected.
  auto calibration = [&](int n) {
    xmlNodePtr c = IDFEnergyCalibrationPtr(doc.get(), spectrum, n);
    return IDFGetEnergy(Walk(c, "i:calibrationparameters/i:calibrationparameter"), -1);
  };
  EXPECT_DOUBLE_EQ(calibration(0), 10000);
  EXPECT_DOUBLE_EQ(calibration(1), 10000);
  EXPECT_DOUBLE_EQ(calibration(2), 20000);
  EXPECT_EQ(IDFEnergyCalibrationPtr(doc.get(), spectrum, 3), nullptr);
  xmlNodePtr resolution = IDFDetectorResolutionPtr(doc.get(), spectrum, 1);
  EXPECT_EQ(IDFGetId(resolution), "r1");
  EXPECT_EQ(IDFDetectorEfficienciesPtr(doc.get(), spectrum), nullptr);
  EXPECT_EQ(IDFBeamPtr(doc.get(), nullptr), nullptr);
  // Ids are looked up in the document, so without one even a valid spectrum cannot give its beam.
  EXPECT_EQ(IDFBeamPtr(nullptr, spectrum), nullptr);  // a reference needs the repository
}

TEST(IDFElements, SimulationTypes) {
  // The six cases in order: blanks around the word are trimmed, a capital letter is not accepted,
  // partialelement and pileup each match their own test, a data element never counts as a
  // simulation, and a type given in the own namespace is not seen.
  TDoc doc = TDoc::FromText(
      IDFText("<simulation><simulationtype> total </simulationtype></simulation>"
              "<simulation><simulationtype>Total</simulationtype></simulation>"
              "<simulation><simulationtype>partialelement</simulationtype></simulation>"
              "<simulation><simulationtype>pileup</simulationtype></simulation>"
              "<data><simulationtype>total</simulationtype></data>"
              "<simulation><z:simulationtype>total</z:simulationtype></simulation>"));
  ASSERT_TRUE(doc);
  struct {
    bool total, partial, pileup;
  } const expected[] = {{true, false, false}, {false, false, false}, {false, true, false},
                        {false, false, true}, {false, false, false}, {false, false, false}};
  int k = 0;
  for (xmlNodePtr n = doc.root()->children; n; n = n->next, ++k) {
    SCOPED_TRACE(k);
    // The loop visits every sibling, text nodes included. Should the text ever gain line breaks
    // between the elements, this stops the test before k runs past the six expected results.
    ASSERT_LT(k, 6);
    EXPECT_EQ(IDFIsSimulationTotal(n), expected[k].total);
    EXPECT_EQ(IDFIsSimulationPartial(n), expected[k].partial);
    EXPECT_EQ(IDFIsSimulationPileup(n), expected[k].pileup);
  }
  EXPECT_FALSE(IDFIsSimulationTotal(nullptr));
}

// --- Names of spectra -------------------------------------------------------

class IDFSpectrumNames : public ::testing::Test {
 protected:
  // The separator is a global setting and appears in the names, so it is fixed here to make the
  // expected texts independent of the machine, and reset afterwards for other tests.
  void SetUp() override { SetUserDecimalSeparator("."); }
  void TearDown() override { SetUserDecimalSeparator(""); }
};

TEST_F(IDFSpectrumNames, ForeignTwoSampleDocumentInOrder) {
  TDoc doc = TDoc::FromFile(Fixture("foreign_two_samples.xml"));
  ASSERT_TRUE(doc);
  // A left-over entry, to show that the list is replaced and not extended.
  TNodeNames names = {{"stale", nullptr}};
  IDFGetNamesOfSpectra(doc.get(), names);
  const std::string spectrum = "2000 keV 4He,  Incidence 0.0\u00B0,  Scattering 165.0\u00B0";
  // Three entries from the first spectrum, its data followed by two simulations, and one from the
  // second.
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0].Name, "Sample 1,  SiO2 on Si,  Experimental,  " + spectrum);
  EXPECT_EQ(names[1].Name, "Sample 1,  SiO2 on Si,  Simulated,  " + spectrum);
  // The total and the partial simulation share one name. Only the node tells them apart, so a
  // selection has to go by Node and not by the text.
  EXPECT_EQ(names[2].Name, "Sample 1,  SiO2 on Si,  Simulated,  " + spectrum);
  // The name is built from the spectrum's own children: a beam reference is
  // not followed.
  EXPECT_EQ(names[3].Name, "Sample 2,  Experimental,  ");
  xmlNodePtr first = IDFSpectrumPtr(doc.get(), 1);
  EXPECT_EQ(names[0].Node, IDFDataPtr(doc.get(), first));
  EXPECT_TRUE(IDFIsSimulationTotal(names[1].Node));
  EXPECT_TRUE(IDFIsSimulationPartial(names[2].Node));
  EXPECT_EQ(names[3].Node, IDFDataPtr(doc.get(), IDFSpectrumPtr(doc.get(), 2)));

  // Without a document the list is emptied, so no pointers into an earlier document remain in it.
  IDFGetNamesOfSpectra(nullptr, names);
  EXPECT_TRUE(names.empty());
}

TEST_F(IDFSpectrumNames, SmoothedDataAndNumberFormats) {
  TDoc doc = TDoc::FromFile(Fixture("own_file.xml"));
  ASSERT_TRUE(doc);
  TNodeNames names;
  IDFGetNamesOfSpectra(doc.get(), names);
  ASSERT_EQ(names.size(), 4u);
  const std::string spectrum = "2000 keV 4He,  Incidence 7.0\u00B0,  Scattering 165.0\u00B0";
  EXPECT_EQ(names[0].Name, "Sample 1,  Au & Si,  Experimental,  " + spectrum);
  // Smoothed data are stored in the own namespace but are listed directly after the measured data
  // and before the simulations.
  EXPECT_EQ(names[1].Name, "Sample 1,  Au & Si,  Experimental (Smoothed),  " + spectrum);
  EXPECT_EQ(IDFGetName(names[1].Node), "smootheddata");
  EXPECT_TRUE(IDFIsSimulationTotal(names[2].Node));
  EXPECT_TRUE(IDFIsSimulationPileup(names[3].Node));

  // Five significant digits, then the decimals; the user's separator.
  struct {
    const char* energy;
    const char* angle;
    const char* name;
  } const cases[] = {
      {"<beamenergy units=\"keV\">1234.56</beamenergy>",
       "<scatteringangle units=\"degree\">12.345</scatteringangle>",
       "1235 keV Scattering 12.3\u00B0"},
      {"<beamenergy units=\"MeV\">150</beamenergy>",
       "<scatteringangle units=\"rad\">3.14159265358979</scatteringangle>",
       "1.5000E+005 keV Scattering 180.0\u00B0"},
      {"<beamenergy units=\"Mev\">2</beamenergy>",
       "<scatteringangle units=\"degree\">170.04</scatteringangle>",
       "0 keV Scattering 170.0\u00B0"},
  };
  // 1234.56 keV rounds to 1235. 150 MeV is 150000 keV, six digits before the point and more than
  // the five allowed, so the exponent form appears. Pi in radians gives 180.0 degrees. The unit
  // "Mev" is not recognised, as case matters, and the energy becomes 0.
  for (const auto& c : cases) {
    TDoc one = TDoc::FromText(IDFText(std::string("<spectrum><beam>") + c.energy +
                                      "</beam><geometry>" + c.angle + "</geometry></spectrum>"));
    ASSERT_TRUE(one);
    // These texts hold neither an ion nor an incidence angle, and the name simply leaves out those
    // parts.
    EXPECT_EQ(IDFGetSpectrumName(IDFGetFirstChild(one.root(), "spectrum")), c.name);
  }
  // Takes effect with the next name that is built. The energy is shown without decimals, so only
  // the angles change.
  SetUserDecimalSeparator(",");
  EXPECT_EQ(IDFGetSpectrumName(IDFSpectrumPtr(doc.get(), 1)),
            "2000 keV 4He,  Incidence 7,0\u00B0,  Scattering 165,0\u00B0");
  EXPECT_EQ(IDFGetSpectrumName(nullptr), "");
  // The number comes from the caller, so a sample that is missing still gets a usable name.
  EXPECT_EQ(IDFGetSampleName(nullptr, 3), "Sample 3");
}

}  // namespace
