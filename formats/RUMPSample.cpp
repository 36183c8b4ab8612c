#include "formats/RUMPSample.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFQuantities.h"
#include "platform/AtomicFile.h"

namespace {

// Layers of the work table, numbered 1 .. WorkLayers.
constexpr int WorkLayers = 20000;

const char* const OpenError = "The file could not be opened.";

// Thickness units of a work layer.
enum : int { UnitAtoms = 0, UnitMolecules = 1, UnitNanometre = 2, UnitAngstrom = 3 };

// A described layer: its elements with the amounts as read (in c), the
// thickness value and its unit. TLayer objects are made only for the layers
// taken over.
struct TWorkLayer {
  std::vector<std::unique_ptr<TElement>> Elements;
  double D = 0;
  int Unit = UnitAtoms;
};

// The work table: positions 1 .. WorkLayers, of which only the described
// ones are held; every other position is an empty layer.
using TWorkTable = std::map<int, TWorkLayer>;

bool IsWorkLayer(int Lay) { return Lay >= 1 && Lay <= WorkLayers; }

// An empty layer inserted at position Lay: the layers from there on move one
// position down, and the one at the last position is lost.
void InsertEmptyLayer(TWorkTable& Work, int Lay) {
  TWorkTable shifted;
  for (auto& [pos, layer] : Work) {
    const int to = pos >= Lay ? pos + 1 : pos;
    if (to <= WorkLayers) shifted.emplace(to, std::move(layer));
  }
  Work = std::move(shifted);
}

void ShowUnknownElement(const std::string& Token) {
  if (MessageDlgX)
    MessageDlgX->ShowWarning("Unknown element in file",
                             ConcatWords("Could not identify element", Token, ".") + "\r\n" +
                                 "This element will be neglected.");
}

// The element a composition token names, or null (after the warning) when
// the element table has none. A mass number before the symbol names one
// isotope ("28SI"); "2H", "3H" and "4HE" are the elements D, T and A.
std::unique_ptr<TElement> ElementOfToken(const std::string& Token, int& MassNumber) {
  std::string symbol;
  ParseIsotope(Token, symbol, MassNumber);
  std::string single;
  if (symbol == "H" && MassNumber == 2) single = "D";
  if (symbol == "H" && MassNumber == 3) single = "T";
  if (symbol == "HE" && MassNumber == 4) single = "A";
  auto element = std::make_unique<TElement>();
  if (!single.empty()) {
    MassNumber = 0;
    element->GetAtomData(single, true);
  } else if (MassNumber > 0) {
    const int z = ListOfElements ? ListOfElements->ElementZ(symbol) : -1;
    if (z > 0 && ListOfElements->IsotopeIso(z, MassNumber) > 0) {
      element->GetAtomData(z, true);
      element->SetToIsotope(MassNumber);
    }
  } else {
    element->GetAtomData(Token, true);
  }
  if (IsUnknownElement(element->Name)) {
    ShowUnknownElement(Token);
    return nullptr;
  }
  return element;
}

// Reads element/amount pairs up to "/" into Layer. Isotope groups of one
// element in this command become one element whose amount is the sum of the
// groups' and whose isotopes are in proportion to them.
void ReadComposition(TLCMTokens& Tokens, TWorkLayer& Layer, std::string& Token) {
  std::vector<TElement*> grouped;
  for (;;) {
    Token = Tokens.NextToken();
    if (Token.empty() || Token == "/") break;
    int massNumber = 0;
    std::unique_ptr<TElement> element = ElementOfToken(Token, massNumber);
    const std::string amountToken = Tokens.NextToken();
    double amount = 0;
    const bool hasAmount = TryStrToNumber(amountToken, amount);
    if (element) {
      if (massNumber > 0) {
        const auto same = std::find_if(grouped.begin(), grouped.end(),
                                       [&](const TElement* e) { return e->Z == element->Z; });
        if (same != grouped.end()) {
          TElement& target = **same;
          TIsotope* isotope = target.GetIsotope(massNumber);
          if (isotope == nullptr && target.AddIsotope(element->Isotope[1].get())) {
            isotope = target.Isotope[target.NumIsotopes].get();
            isotope->c = 0;
          }
          if (isotope != nullptr && hasAmount) isotope->c += amount;
          element.reset();
        } else {
          element->Isotope[1]->c = hasAmount ? amount : 0;
          if (Layer.Elements.size() < MaxLayerElements) grouped.push_back(element.get());
        }
      } else if (hasAmount) {
        element->c = amount;
      }
      if (element && Layer.Elements.size() < MaxLayerElements)
        Layer.Elements.push_back(std::move(element));
    }
    Token = amountToken;
    // A "/" in place of an amount still closes the composition.
    if (Token.empty() || Token == "/") break;
  }
  for (TElement* e : grouped) {
    double sum = 0;
    for (int i = 1; i <= e->NumIsotopes; ++i) sum += e->Isotope[i]->c;
    e->c = sum;
    e->NormaliseIsotopes();
    e->M = e->MeanM();
  }
}

// Normalises the amounts and converts the thickness to 1e15 atoms/cm2.
void FinishLayer(TWorkLayer& L) {
  double s = 0;
  for (const auto& e : L.Elements) s += e->c;
  if (L.Unit == UnitMolecules) L.D *= s;
  if (s > 0)
    for (auto& e : L.Elements) e->c /= s;
  if (L.Unit == UnitNanometre || L.Unit == UnitAngstrom) {
    double n = 0;  // atoms/cm3
    for (const auto& e : L.Elements) n += e->c * e->ARho();
    L.D *= n * (L.Unit == UnitAngstrom ? 1.0e-23 : 1e-22);
  }
}

// Appends the layers From .. To that have elements and a finite thickness
// above 0; stops at the first layer the stack refuses.
void TakeOver(const TWorkTable& Work, int From, int To, TTarget& Stack) {
  for (auto p = Work.lower_bound(From); p != Work.end() && p->first <= To; ++p) {
    const TWorkLayer& w = p->second;
    if (w.Elements.empty() || !(w.D > 0) || !std::isfinite(w.D)) continue;
    TLayer layer;
    for (const auto& e : w.Elements) layer.AddElement(e.get());
    layer.D = w.D;
    if (!Stack.AddLayer(&layer)) return;
  }
}

bool StartsWith(const std::string& Token, std::string_view Prefix) {
  return Token.rfind(Prefix, 0) == 0;
}

// Skips tokens up to and including "/" or to the end.
void SkipToSlash(TLCMTokens& Tokens, std::string& Token) {
  do Token = Tokens.NextToken();
  while (!Token.empty() && Token != "/");
}

// Real number in scientific notation with seven significant digits and ".".
std::string LCMReal(double Value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::scientific, 6);
  std::string s(buffer, result.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

// RUMP's names of the single-isotope elements.
std::string LCMName(const TElement& E, bool Group) {
  if (E.Name == "D ") return Group ? "H" : "2H";
  if (E.Name == "T ") return Group ? "H" : "3H";
  if (E.Name == "A ") return Group ? "He" : "4He";
  return Trim(E.Name);
}

}  // namespace

std::string TLCMTokens::NextToken() {
  const auto separator = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
  while (FPos < FText.size()) {
    while (FPos < FText.size() && separator(FText[FPos])) ++FPos;
    const std::size_t start = FPos;
    while (FPos < FText.size() && !separator(FText[FPos])) ++FPos;
    std::string token = Trim(std::string_view(FText).substr(start, FPos - start));
    for (char& c : token)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!token.empty()) return token;
  }
  return {};
}

void ReadRUMP_LCMFile(TTarget& Target, TTarget& Foil, const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) {
    if (MessageDlgX) MessageDlgX->ShowReadFileError(FileName, OpenError);
    return;
  }
  TLCMTokens tokens{
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};

  TWorkTable work;
  int current = 1;
  int absorbers = 0;
  int commands = 0;
  bool unsupported = false;
  const auto layer = [&]() -> TWorkLayer& { return work[current]; };

  for (std::string token = tokens.NextToken(); !token.empty(); token = tokens.NextToken()) {
    // Each test sees the last token read by the commands before it.
    if (token == "SIM") ++commands;
    if (token == "RESET") {
      ++commands;
      work.clear();
    }
    if (StartsWith(token, "OP")) {
      ++commands;
      if (IsWorkLayer(current)) InsertEmptyLayer(work, current);
    }
    if (StartsWith(token, "NE")) {
      ++commands;
      if (current < WorkLayers + 1) ++current;
    }
    if (StartsWith(token, "LA")) {
      ++commands;
      token = tokens.NextToken();
      int value = 0;
      if (IDFTryStrToInt(token, value)) current = value;
    }
    if (StartsWith(token, "TH")) {
      ++commands;
      const std::string value = tokens.NextToken();
      token = tokens.NextToken();
      if (IsWorkLayer(current)) {
        double d = 0;
        if (TryStrToNumber(value, d)) layer().D = d;
        if (token == "/CM2") layer().Unit = UnitAtoms;
        if (token == "M/CM2") layer().Unit = UnitMolecules;
        if (token == "NM") layer().Unit = UnitNanometre;
        if (token == "A") layer().Unit = UnitAngstrom;
      }
    }
    if (StartsWith(token, "COMP")) {
      ++commands;
      if (IsWorkLayer(current))
        ReadComposition(tokens, layer(), token);
      else
        SkipToSlash(tokens, token);
    }
    if (StartsWith(token, "ABS")) {
      ++commands;
      token = tokens.NextToken();
      int value = 0;
      if (IDFTryStrToInt(token, value)) absorbers = std::clamp(value, 0, WorkLayers);
    }
    if (StartsWith(token, "MAX")) {
      ++commands;
      token = tokens.NextToken();
    }
    if (StartsWith(token, "STH")) {
      ++commands;
      tokens.NextToken();
      token = tokens.NextToken();
    }
    if (StartsWith(token, "SU")) {
      ++commands;
      token = tokens.NextToken();
    }
    if (StartsWith(token, "SP")) {
      ++commands;
      unsupported = true;
      SkipToSlash(tokens, token);
    }
    if (StartsWith(token, "EQ")) {
      ++commands;
      unsupported = true;
      token = tokens.NextToken();
    }
    if (StartsWith(token, "FUZZ")) {
      ++commands;
      unsupported = true;
      SkipToSlash(tokens, token);
    }
  }

  if (commands > 0) {
    for (auto& [pos, w] : work) FinishLayer(w);
    Foil.Reset();
    Target.Reset();
    TakeOver(work, 1, absorbers, Foil);
    TakeOver(work, absorbers + 1, WorkLayers, Target);
  }
  work.clear();

  if (!MessageDlgX) return;
  if (commands == 0) {
    MessageDlgX->ShowReadFileError(FileName,
                                   "This seems to be not a valid RUMP sample description file.");
    return;
  }
  if (unsupported)
    MessageDlgX->ShowWarning(
        "Unsupported commands in file",
        ConcatWords("The RUMP commands 'Species', 'Equation' or 'Fuzz' were detected in file",
                    FileName) +
            "\r\n" + "These commands are not supported by ZORVIK." + "\r\n" +
            "The structure of the target or absorber foil may be invalid.");
  MessageDlgX->ShowInformation(
      "File was read succesfully",
      ConcatWords("File", FileName, "was read succefully.") + "\r\n" +
          "Target and absorber foil structures were changed." + "\r\n" +
          ConcatWords("Number of layers in target:", std::to_string(Target.NumberOfLayers()), ".") +
          "\r\n" +
          ConcatWords("Number of layers in foil:", std::to_string(Foil.NumberOfLayers()), "."));
}

void WriteLCMLayer(std::string& F, int LayerNumber, const TLayer& Layer) {
  F += "Layer " + std::to_string(LayerNumber) + "\n";
  F += "Composition ";
  for (int el = 1; el <= Layer.NumElements; ++el) {
    const TElement& e = *Layer.Element[el];
    if (e.IsNatural()) {
      F += LCMName(e, false) + " " + LCMReal(e.c) + " ";
      continue;
    }
    for (int iso = 1; iso <= e.NumIsotopes; ++iso)
      F += IsotopeMass(e.Isotope[iso]->M()) + LCMName(e, true) + " " +
           LCMReal(e.c * e.Isotope[iso]->c) + " ";
  }
  F += "/\n";
  F += "Thickness " + LCMReal(Layer.D) + " /cm2\n";
}

void WriteRUMP_LCMFile(const TTarget& Target, const TTarget& Foil, const std::string& FileName) {
  if (Target.NumberOfLayers() == 0 && Foil.NumberOfLayers() == 0) {
    if (MessageDlgX)
      MessageDlgX->ShowWarning("Target and absorber foil are empty",
                               std::string("Target and absorber foil are empty and contain no "
                                           "layers.") +
                                   "\r\n" + ConcatWords("File", FileName, "was not created."));
    return;
  }
  std::string text = "SIM Reset\n";
  const int n = Foil.NumberOfLayers();
  for (int i = 1; i <= n; ++i) WriteLCMLayer(text, i, *Foil.Layer[i]);
  if (n > 0) text += "Absorber " + std::to_string(n) + "\n";
  for (int j = 1; j <= Target.NumberOfLayers(); ++j) WriteLCMLayer(text, n + j, *Target.Layer[j]);
  if (!zorvik::platform::WriteFileAtomically(FileName, text)) {
    if (MessageDlgX) MessageDlgX->ShowReadFileError(FileName, OpenError);
    return;
  }
  if (MessageDlgX)
    MessageDlgX->ShowInformation(
        "Target and foil data written to file",
        ConcatWords("Target and absorber foil data were written to file", FileName, ".") + "\r\n" +
            "This file can be read by RUMP using the command SIM GET.");
}
