/*
 * Finds and adds a listing element's children of one item name that share its namespace URI, and
 * caches the matching nodes. Items() scans again only when the listing's children version differs
 * from the cached one. TElement::InsertChild raises that version each time it adds a child. Count
 * and Item read the cache, while Add and Insert go through InsertChild, so the next read scans
 * again.
 */
#include "xml/ChildList.h"

#include "common/Exception.h"
#include "xml/LibXml.h"

namespace qorita::xml {

const std::vector<_xmlNode*>& TChildList::Items() const
{
    xmlNode* listing = FListing.Handle();
    const std::uint64_t version = TElement::ChildrenVersion(listing);
    // FItemsKnown covers the first call, when the stored version 0 would match a listing that
    // never had a child added and the list was never filled.
    if (!FItemsKnown || version != FItemsVersion) {
        FItems.clear();
        for (xmlNode* child = listing->children; child != nullptr; child = child->next) {
            if (child->type == XML_ELEMENT_NODE && libxml::NameMatches(child, FItemName) &&
                libxml::NamespaceURI(child) == libxml::NamespaceURI(listing)) {
                FItems.push_back(child);
            }
        }
        FItemsVersion = version;
        FItemsKnown = true;
    }
    return FItems;
}

int TChildList::Count() const { return static_cast<int>(Items().size()); }

TElement TChildList::Item(int AIndex) const
{
    const auto& items = Items();
    if (AIndex < 0 || static_cast<std::size_t>(AIndex) >= items.size()) {
        throw Exception(Format("List index out of bounds (%d)", AIndex));
    }
    return TElement(items[static_cast<std::size_t>(AIndex)]);
}

TElement TChildList::Add() const { return FListing.InsertChild(FItemName, TElement()); }

TElement TChildList::Insert(int AIndex) const
{
    xmlNode* before = FListing.Handle()->children;
    int position = 0;
    while (before != nullptr && position < AIndex) {
        before = before->next;
        ++position;
    }
    if (AIndex < -1 || (AIndex >= 0 && position < AIndex)) {
        throw Exception(Format("List index out of bounds (%d)", AIndex));
    }
    return FListing.InsertChild(FItemName, AIndex == -1 ? TElement() : TElement(before));
}

}  // namespace qorita::xml
