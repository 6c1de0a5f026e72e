#pragma once

// The child elements of a message's views, each declared once with the rule the
// courier sets for its value. A view lists its elements as members, in the order
// of the document: that list is both its description and its accessors.
//
//   parcel->RagioneSociale()        reads the element (added empty when missing)
//   parcel->RagioneSociale.Set(v)   writes it, cut, capped or rounded by its rule
//
// Writers never fail: they bring a value to what the courier accepts.
//
// A view is made over one element of its document and reaches the tree
// through it; it is reached through its handle (TViewHandle), which is what
// is passed around and copied.

#include "common/Utf8.h"
#include "labelservice/CourierRules.h"
#include "xml/Element.h"
#include "xml/XmlValue.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace qorita::labelservice {

// The base of a message's views: the element it is made over.
class TMessageView {
public:
    explicit TMessageView(xml::TElement AElement) noexcept : FElement(AElement) {}
    // The elements a view lists refer to the view they belong to: a view is
    // made again over its element rather than copied.
    TMessageView(const TMessageView&) = delete;
    TMessageView& operator=(const TMessageView&) = delete;

    xml::TElement Element() const { return FElement; }
    // The element and its content as markup: no declaration, no added
    // whitespace; the namespaces it uses are declared on it.
    std::string XML() const { return FElement.Markup(); }

private:
    xml::TElement FElement;
};

// The handle of a view of type TView: the view made over an element, or over
// none (a null handle). Copying or assigning it makes the view again over the
// other handle's element; nothing is allocated.
template <class TView>
class TViewHandle {
public:
    TViewHandle() : FView(xml::TElement()) {}
    TViewHandle(std::nullptr_t) : TViewHandle() {}
    explicit TViewHandle(xml::TElement AElement) : FView(AElement) {}
    TViewHandle(const TViewHandle& AOther) : FView(AOther.Element()) {}
    TViewHandle& operator=(const TViewHandle& AOther)
    {
        if (this != &AOther) {
            // A view is made over one element for its lifetime (its elements
            // refer to it): the view is made anew in place.
            const xml::TElement element = AOther.Element();
            std::destroy_at(&FView);
            std::construct_at(&FView, element);
        }
        return *this;
    }
    ~TViewHandle() = default;

    explicit operator bool() const { return static_cast<bool>(FView.Element()); }
    bool operator==(std::nullptr_t) const { return !FView.Element(); }
    const TView* operator->() const { return &FView; }
    const TView& operator*() const { return FView; }
    xml::TElement Element() const { return FView.Element(); }

private:
    TView FView;
};

// The element named AName among the children of AOwner, the view it belongs to.
class TMessageElement {
public:
    TMessageElement(const TMessageView& AOwner, const char* AName) : FOwner(AOwner), FName(AName) {}
    // An element belongs to its view: copying one would leave it pointing at
    // the view it was copied from.
    TMessageElement(const TMessageElement&) = delete;
    TMessageElement& operator=(const TMessageElement&) = delete;

    const char* Name() const { return FName; }

protected:
    // The child element, appended when missing.
    xml::TElement Child() const { return FOwner.Element().Child(FName); }

private:
    const TMessageView& FOwner;
    const char* FName;
};

// Text, cut to AMaxUtf16 UTF-16 code units on writing (0: written whole).
class TTextElement : public TMessageElement {
public:
    TTextElement(const TMessageView& AOwner, const char* AName, std::size_t AMaxUtf16 = 0)
        : TMessageElement(AOwner, AName), FMaxUtf16(AMaxUtf16)
    {
    }

    std::string operator()() const { return Child().Text(); }
    void Set(std::string_view AValue) const
    {
        if (FMaxUtf16 == 0) {
            Child().SetText(AValue);
        } else {
            Child().SetText(CutUtf16(AValue, FMaxUtf16));
        }
    }

private:
    std::size_t FMaxUtf16;
};

// A 32-bit integer, capped at ALimit on writing (no cap by default).
class TIntegerElement : public TMessageElement {
public:
    TIntegerElement(const TMessageView& AOwner, const char* AName,
                    std::int32_t ALimit = std::numeric_limits<std::int32_t>::max())
        : TMessageElement(AOwner, AName), FLimit(ALimit)
    {
    }

    std::int32_t operator()() const { return xml::TextToInteger(Child().Text()); }
    void Set(std::int32_t AValue) const { Child().SetText(xml::IntegerToText(CapInteger(AValue, FLimit))); }

private:
    std::int32_t FLimit;
};

// A decimal number, rounded half to even to APlaces decimal places on writing.
class TDecimalElement : public TMessageElement {
public:
    TDecimalElement(const TMessageView& AOwner, const char* AName, int APlaces)
        : TMessageElement(AOwner, AName), FPlaces(APlaces)
    {
    }

    double operator()() const { return xml::TextToDecimal(Child().Text()); }
    void Set(double AValue) const { Child().SetText(xml::DoubleToText(RoundHalfEven(AValue, FPlaces))); }

private:
    int FPlaces;
};

}  // namespace qorita::labelservice
