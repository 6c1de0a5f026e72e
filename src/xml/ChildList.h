#pragma once

// The child elements of one listing element that carry one item name, in
// document order. The items are remembered between calls and looked for
// again only after child elements were added to the listing element (through
// any handle), so walking a long list by position is linear.

#include "xml/Element.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qorita::xml {

class TChildList {
public:
    // AItemName must outlive the list (a name written in the program).
    TChildList(TElement AListing, std::string_view AItemName) : FListing(AListing), FItemName(AItemName) {}

    int Count() const;
    // The item at AIndex (0 to Count() - 1); "List index out of bounds (<i>)"
    // else.
    TElement Item(int AIndex) const;
    // A new item as the last child of the listing element.
    TElement Add() const;
    // A new item at AIndex among the listing element's child nodes (the count
    // of child nodes or -1: at the end).
    TElement Insert(int AIndex) const;

private:
    const std::vector<_xmlNode*>& Items() const;

    TElement FListing;
    std::string_view FItemName;
    mutable std::vector<_xmlNode*> FItems;
    mutable std::uint64_t FItemsVersion = 0;
    mutable bool FItemsKnown = false;
};

}  // namespace qorita::xml
