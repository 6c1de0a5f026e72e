#pragma once

// The Info request and what several message documents build it from: the list
// of the repeated Parcel elements, the courier account that heads every
// request's Info element (with what the courier accepts in it), and a request
// made of that Info element.

#include "labelservice/MessageElements.h"
#include "labelservice/RestMessage.h"
#include "xml/ChildList.h"

#include <string>

namespace qorita::labelservice {

// The Parcel children of one element, each seen as TParcel.
template <typename TParcel>
class TXMLParcelList : public TMessageView {
public:
    using IParcel = TViewHandle<TParcel>;

    explicit TXMLParcelList(xml::TElement AListing) : TMessageView(AListing), FItems(AListing, "Parcel") {}

    int Count() const { return FItems.Count(); }
    // The item at AIndex (0 to Count() - 1); "List index out of bounds (<i>)"
    // else.
    IParcel Parcel(int AIndex) const { return IParcel(FItems.Item(AIndex)); }
    // A new item as the last child of the listing element.
    IParcel Add() const { return IParcel(FItems.Add()); }
    // A new item at AIndex among the listing element's child nodes (their
    // count or -1: at the end).
    IParcel Insert(int AIndex) const { return IParcel(FItems.Insert(AIndex)); }

private:
    xml::TChildList FItems;
};

// An element whose Parcel children are seen as TParcel, and their list.
template <typename TParcel>
class TXMLParcelHost : public TMessageView {
public:
    using IParcelList = TViewHandle<TXMLParcelList<TParcel>>;

    explicit TXMLParcelHost(xml::TElement AElement) : TMessageView(AElement), FParcel(AElement) {}

    const IParcelList& Parcel() const { return FParcel; }

private:
    IParcelList FParcel;
};

// A request's Info element: the courier account, then one Parcel element per
// item. Writers cut and cap to what the courier accepts and never fail.
template <typename TParcel>
class TXMLRequestInfo : public TXMLParcelHost<TParcel> {
public:
    using TXMLParcelHost<TParcel>::TXMLParcelHost;

    TTextElement SedeQor{*this, "SedeQor", 2};
    TIntegerElement CodiceClienteQor{*this, "CodiceClienteQor", 999999};
    TTextElement PasswordClienteQor{*this, "PasswordClienteQor", 10};
};

// A request whose root is Info: the declaration and an empty Info element.
template <typename TParcel>
class TInfoRequest : public TRestMessage {
public:
    using TInfo = TXMLRequestInfo<TParcel>;

    TInfoRequest() : TRestMessage(std::string()), FInfo(BindRoot(XMLDocument(), "Info")) {}

    const TViewHandle<TInfo>& Info() const { return FInfo; }

private:
    TViewHandle<TInfo> FInfo;
};

}  // namespace qorita::labelservice
