#include "physics/nuclear/Element.h"

#include <charconv>
#include <cmath>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "core/Utf8.h"
#include "physics/nuclear/CrossSec.h"

TListOfElements* ListOfElements = nullptr;

// ---------------------------------------------------------------------------
// TElement

TElement::TElement() { Reset(false); }

TElement::~TElement() { DeleteAllIsotopes(); }

void TElement::Reset(bool KeepConcentration) {
  DeleteAllIsotopes();
  Name = "XX";
  Z = -1;
  M = 0.0;
  Rho = 0.0;
  if (!KeepConcentration) c = 0.0;
}

void TElement::DeleteAllIsotopes() {
  for (int i = NumIsotopes; i >= 1; --i) Isotope[i].reset();
  NumIsotopes = 0;
}

double TElement::MeanM() const {
  double sum = 0.0;
  for (int i = 1; i <= NumIsotopes; ++i) sum += Isotope[i]->c * Isotope[i]->M();
  return sum;
}

std::string TElement::IsotopeName(int iso, bool Isotopes) const {
  if (iso >= 1 && iso <= NumIsotopes) return ::IsotopeName(Z, Isotope[iso]->M(), Isotopes);
  return ::IsotopeName(Z, 0.0, false);
}

std::string TElement::IsotopeDisplayName(int iso, bool Isotopes) const {
  return SuperScript(IsotopeName(iso, Isotopes));
}

// ---------------------------------------------------------------------------
// THashTable

THashTable::THashTable() { Clear(); }

void THashTable::Clear() { HashArray.fill(-1); }

std::uint8_t THashTable::CharCode(char C) {
  return static_cast<std::uint8_t>(static_cast<unsigned char>(C) - static_cast<unsigned char>('A'));
}

int THashTable::GetElementHashCode(std::string_view Name) {
  const std::string s = Trim(Name);
  const auto letter = [](char ch, int& code) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') return false;
    code = CharCode(ch);
    return true;
  };
  int c1 = 0, c2 = 0;
  if (s.size() == 1 && letter(s[0], c1)) return c1;
  if (s.size() == 2 && letter(s[0], c1) && letter(s[1], c2)) return c1 + 26 * c2 + 26;
  return -1;
}

// ---------------------------------------------------------------------------
// TListOfElements

namespace {

const char* const CRLF = "\r\n";
const char* const AtomDataFileName = "ATOMDATA.DAT";

void ShowOpenError(const std::string& FileName) {
  if (MessageDlgX == nullptr) return;
  MessageDlgX->ShowReadFileError(
      FileName,
      std::string("The file could not be opened.") + CRLF +
          ConcatWords("Please check the path in", "Options > Preferences : Directories", "."));
}

void ShowFormatError(const std::string& FileName) {
  if (MessageDlgX == nullptr) return;
  MessageDlgX->ShowReadFileError(FileName,
                                 std::string("It is either corrupt or has a wrong format.") + CRLF +
                                     "Please reinstall ZORVIK.");
}

using TTable = std::array<std::unique_ptr<TElement>, MaxTableZ + 1>;

// One record: "Z symbol", the density, then 1 to 10 lines "mass abundance"
// ended by an empty line (or by the tenth isotope). Records must run 0, 1,
// 2, ... without gaps up to at most 100; anything else is a format error.
bool ReadRecords(TFreeFormatReader& F, TTable& Table, int& Count) {
  Count = 0;
  while (!F.SeekEof()) {
    int z = 0;
    if (!F.ReadInteger(z) || z != Count || z > MaxTableZ) return false;
    const std::string rest = F.ReadString();
    F.ReadLn();
    auto element = std::make_unique<TElement>();
    element->Z = z;
    // The symbol stands in the two characters after the separating one.
    element->Name = Utf8Copy(rest, 2, 2);
    if (Utf8Length(element->Name) == 1) element->Name += ' ';
    if (!F.ReadReal(element->Rho)) return false;
    F.ReadLn();
    int i = 0;
    do {
      ++i;
      double mass = 0.0, abundance = 0.0;
      if (!F.ReadReal(mass) || !F.ReadReal(abundance)) return false;
      F.ReadLn();
      element->Isotope[i] = std::make_unique<TIsotope>(z, mass);
      element->Isotope[i]->c = abundance;
      element->NumIsotopes = i;
    } while (!F.SeekEoln() && i < MaxElementIsotopes);
    element->M = element->MeanM();
    Table[static_cast<std::size_t>(z)] = std::move(element);
    ++Count;
  }
  return Count > 0;
}

}  // namespace

void TListOfElements::Reset() {
  for (auto& element : Element) element.reset();
  NumberOfElements = 0;
  // A stale symbol table would point into the emptied table.
  HashTable.Clear();
}

bool TListOfElements::ReadData() {
  // Without the program paths the file cannot be found.
  if (Path == nullptr) {
    Reset();
    ShowOpenError(AtomDataFileName);
    return false;
  }
  return ReadData(Path->AtomDataPath + AtomDataFileName);
}

bool TListOfElements::ReadData(const std::string& FileName) {
  Reset();
  TFreeFormatReader F;
  if (!F.Open(FileName)) {
    ShowOpenError(FileName);
    return false;
  }
  TTable table;
  int count = 0;
  if (!ReadRecords(F, table, count)) {
    ShowFormatError(FileName);
    return false;
  }
  Element = std::move(table);
  NumberOfElements = count;
  MakeHashTable();
  return true;
}

void TListOfElements::MakeHashTable() {
  HashTable.Clear();
  for (int z = 0; z <= HighestElement(); ++z)
    if (const TElement* e = Entry(z))
      HashTable.Slot(THashTable::GetElementHashCode(e->Name)) = static_cast<std::int8_t>(z);
}

const TElement* TListOfElements::Entry(int Z) const {
  if (Z < 0 || Z > HighestElement() || Z > MaxTableZ) return nullptr;
  return Element[static_cast<std::size_t>(Z)].get();
}

int TListOfElements::ElementZ(std::string_view Name) const {
  return HashTable.Slot(THashTable::GetElementHashCode(Name));
}

std::string TListOfElements::ElementName(int Z) const {
  const TElement* e = Entry(Z);
  return e != nullptr ? e->Name : "XX";
}

std::string TListOfElements::DisplayName(int Z) const {
  const TElement* e = Entry(Z);
  if (e == nullptr) return "XX";
  if (Z == 0 && std::nearbyint(e->M) == 1.0) return "n";
  return e->Name;
}

std::string TListOfElements::IsotopeName(int Z, int iso, bool Isotopes) const {
  const TElement* e = Entry(Z);
  return e != nullptr ? e->IsotopeName(iso, Isotopes) : "XX";
}

std::string TListOfElements::IsotopeDisplayName(int Z, int iso, bool Isotopes) const {
  const TElement* e = Entry(Z);
  return e != nullptr ? e->IsotopeDisplayName(iso, Isotopes) : "XX";
}

std::string TListOfElements::HydrogenIsotopeName(double M) const {
  const double a = std::nearbyint(M);
  if (a == 1.0) return "H ";
  if (a == 2.0) return "D ";
  if (a == 3.0) return "T ";
  return "XX";
}

double TListOfElements::ElementM(int Z) const {
  const TElement* e = Entry(Z);
  return e != nullptr ? e->M : 0.0;
}

double TListOfElements::ElementRho(int Z) const {
  const TElement* e = Entry(Z);
  return e != nullptr ? e->Rho : 0.0;
}

double TListOfElements::IsotopeM(int Z, int M) const {
  const int iso = IsotopeIso(Z, M);
  return iso > 0 ? Entry(Z)->Isotope[iso]->M() : 0.0;
}

double TListOfElements::IsotopeAbundantM(int Z) const {
  const TElement* e = Entry(Z);
  if (e == nullptr) return 0.0;
  double mass = 0.0, abundance = 0.0;
  for (int i = 1; i <= e->NumIsotopes; ++i)
    if (e->Isotope[i]->c > abundance) {
      abundance = e->Isotope[i]->c;
      mass = e->Isotope[i]->M();
    }
  return mass;
}

int TListOfElements::IsotopeIso(int Z, int M) const {
  const TElement* e = Entry(Z);
  if (e == nullptr) return 0;
  for (int i = 1; i <= e->NumIsotopes; ++i)
    if (SameIsotopeMass(M, e->Isotope[i]->M())) return i;
  return 0;
}

void TListOfElements::ParseIsotope(std::string_view S, std::string& Name, int& Z, double& M) const {
  Name.clear();
  Z = -1;
  M = 0.0;
  std::string s;
  for (char ch : S)
    if (ch != ' ') s += ch;
  if (s.empty()) return;
  if (const std::size_t p = s.find("nat"); p != std::string::npos) s.erase(p, 3);
  // Leading digits are the mass number; a text of digits only keeps its last
  // digit as the symbol.
  std::size_t i = 0;
  while (i + 1 < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  double massNumber = 0.0;
  if (i > 0 && TryStrToNumber(std::string_view(s).substr(0, i), massNumber)) M = massNumber;
  const int z = ElementZ(std::string_view(s).substr(i));
  if (M == 0.0) M = ElementM(z);
  if (z == -1 || M == 0.0) {
    M = 0.0;
    return;
  }
  Z = z;
  Name = ElementName(z);
}

// ---------------------------------------------------------------------------
// Unit functions

void ElementInitialization() {
  ElementFinalization();
  ListOfElements = new TListOfElements();
  ListOfElements->ReadData();
}

void ElementFinalization() {
  delete ListOfElements;
  ListOfElements = nullptr;
}

std::string IsotopeName(int Z, double M, bool Isotopes) {
  const std::string name =
      Trim(ListOfElements != nullptr ? ListOfElements->DisplayName(Z) : std::string("XX"));
  if (Isotopes && name != "XX") return IsotopeMass(M) + name;
  return name;
}

std::string IsotopeMass(double M) {
  // + 0.0 turns a rounded -0 into 0.
  const double a = std::nearbyint(M) + 0.0;
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 0);
  return std::string(buf, res.ptr);
}

std::string IsotopeDisplayName(int Z, double M, bool Isotopes) {
  return SuperScript(IsotopeName(Z, M, Isotopes));
}

std::string ReactionName(const TCrSecData& CrSecData, bool Isotopes) {
  const TCrSecData& S = CrSecData;
  return IsotopeName(S.ZAA, S.MAA, Isotopes) + "(" + IsotopeName(S.ZA, S.MA, Isotopes) + "," +
         IsotopeName(S.ZB, S.MB, Isotopes) + ")" + IsotopeName(S.ZBB, S.MBB, Isotopes);
}
