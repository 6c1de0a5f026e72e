#pragma once

// The statement's state behind TFbStatement and TFbField: the prepared
// statement, its metadata and buffers, the open cursor. Internal to the wrapper.
#include "data/fb/FbOwners.h"
#include "data/fb/FbStatement.h"
#include "data/fb/FbStatus.h"
#include "data/fb/NamedSql.h"

#include <map>
#include <string>
#include <vector>

namespace qorita::fb {

struct TRawColumn {
    unsigned Type;
    const unsigned char* Data;
    bool Null;
};

// Where a column of the output message lies, read once from its metadata.
struct TColumnLayout {
    unsigned Type;
    unsigned Offset;
    unsigned NullOffset;
};

// A parameter as the server declares it, read once when the statement is
// prepared.
struct TDeclaredParam {
    unsigned Type;  // without the null flag
    unsigned Length;
    unsigned CharSet;
};

// How one parameter travels in an input message: its type (with the null
// flag) and length, as the values of an execution ask for them. A null, or a
// blob, keeps the rest of what the server declared (length, scale, character
// set).
struct TParamShape {
    unsigned Type;
    unsigned Length;
    bool AsDeclared;
    bool operator==(const TParamShape&) const = default;
};

// Where a parameter lies in an input message.
struct TParamLayout {
    unsigned Offset;
    unsigned NullOffset;
};

struct TFbStatement::TImpl {
    TFbStatement* Owner;
    TFbConnection& Connection;
    TFbTransaction& Transaction;
    std::string Sql;
    bool Named;
    TNamedSql Translated;
    std::map<std::string, TFbParam, std::less<>> Params;

    TRef<Firebird::IStatement> Statement;
    TRef<Firebird::IMessageMetadata> InputMeta;  // as declared by the server
    std::vector<TDeclaredParam> DeclaredParams;
    // The last input message's metadata and layout: the next execution whose
    // values have the same shapes (a row after another of the same kind) uses
    // them again instead of building them anew.
    std::vector<TParamShape> SentShapes;
    TRef<Firebird::IMessageMetadata> SentMeta;
    std::vector<TParamLayout> SentLayout;
    unsigned SentLength = 0;
    TRef<Firebird::IMessageMetadata> OutputMeta;  // coerced to the kinds we read
    std::vector<unsigned char> OutputBuffer;
    std::vector<TColumnLayout> Columns;
    TRef<Firebird::IResultSet> Cursor;
    bool IsSelect = false;
    bool HasRow = false;
    std::vector<TFbField> Fields;
    std::map<std::string, unsigned, std::less<>> FieldIndex;

    TImpl(TFbStatement* AOwner, TFbConnection& AConnection, TFbTransaction& ATransaction, std::string ASql, bool ANamed)
        : Owner(AOwner), Connection(AConnection), Transaction(ATransaction), Sql(std::move(ASql)), Named(ANamed)
    {
        if (Named) {
            Translated = TranslateNamedSql(Sql);
            for (const std::string& name : Translated.Names) Params.emplace(name, TFbParam{});
        } else {
            Translated.PositionalSql = Sql;
        }
    }

    // The statement is kept only when it is prepared with all its metadata.
    void Prepare(TStatusWrapper& AStatus);
    void BuildOutput(TStatusWrapper& AStatus, Firebird::IMessageMetadata* ADeclared);
    // The input message for the parameters' values, into ABuffer; its
    // metadata stays the statement's.
    Firebird::IMessageMetadata* BuildInput(TStatusWrapper& AStatus, std::vector<unsigned char>& ABuffer);
    // The input message's metadata for AShapes, with its layout in SentLayout.
    void DescribeInput(TStatusWrapper& AStatus, const std::vector<TParamShape>& AShapes);
    const TFbParam& ParamAt(unsigned APosition) const;
    void WriteBlob(TStatusWrapper& AStatus, std::string_view AText, ISC_QUAD& AId);
    std::string ReadBlob(const ISC_QUAD& AId) const;
    // Runs the prepared statement; a select opens its cursor on the first row.
    void Run(TStatusWrapper& AStatus);
    bool FetchNext(TStatusWrapper& AStatus);
    void CloseCursor();
    void Free();
    TRawColumn Column(unsigned AIndex) const;
};

}  // namespace qorita::fb
