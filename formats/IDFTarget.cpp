/*
 * Turns an element text into table data by removing "nat", splitting off the mass number and
 * narrowing to that isotope.
 */
#include "formats/IDFTarget.h"

#include "formats/IDFQuantities.h"

void IDFGetElement(const std::string& Text, TElement& Element) {
  Element.Reset(false);
  if (Text.empty()) return;
  std::string text = Text;
  if (const std::size_t p = text.find("nat"); p != std::string::npos) text.erase(p, 3);
  std::string symbol;
  int mass = 0;
  ParseIsotope(text, symbol, mass);
  Element.GetAtomData(symbol, true);
  if (NormalizeElementName(symbol) == "XX") return;
  if (mass > 0) Element.SetToIsotope(mass);
  // A mass of 0 means that the table gave no usable entry.
  if (Element.M == 0.0) Element.Reset(false);
}

void IDFGetElement(xmlNodePtr Node, TElement& Element) {
  Element.Reset(false);
  if (Node != nullptr) IDFGetElement(IDFGetString(Node, ""), Element);
}
