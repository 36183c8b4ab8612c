#pragma once
// Targets, layers and elements in data files. Element texts are an optional
// mass number and an element symbol ("28Si", "Si"); "nat" and blanks are
// allowed.

#include <libxml/tree.h>

#include <string>

#include "physics/nuclear/Element.h"

// The element of an element text: the natural element with all its isotopes,
// or the one isotope of the given mass number. A symbol that is not in the
// element table, or an isotope that the table does not hold, gives the
// placeholder element ("XX", Z -1).
void IDFGetElement(const std::string& Text, TElement& Element);
// The same from the content of Node; without a node the element is reset.
void IDFGetElement(xmlNodePtr Node, TElement& Element);
