/*
 * Prepares, runs and reads one Firebird statement through the Firebird OO interfaces, with TImpl
 * holding all of its state. Prepare reads the server's input and output metadata once, and
 * BuildOutput coerces the output columns into one fixed buffer whose columns the TFbField objects
 * refer to by index. BuildInput builds the input message again on each execution from the
 * parameters' current values, and reuses the last metadata when the shapes match. Execute prepares
 * when needed and runs; a select then leaves its cursor on the first row, and Fetch moves it on.
 * Field and FieldAt need a prepared statement and a current row.
 */
#include "data/fb/FbStatement.h"

#include "common/Exception.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "common/Utf8.h"
#include "data/fb/FbConnection.h"
#include "data/fb/FbStatementImpl.h"
#include "data/fb/FbTransaction.h"
#include "data/fb/FbValues.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace qorita::fb {
namespace {

// Character set number given to every text parameter sent as VARYING (see DescribeInput).
constexpr unsigned CharsetUtf8 = 4;
// Upper bound on a text parameter's bytes: a longer text throws in BuildInput, and the rounded
// VARYING length is capped to it.
constexpr std::size_t MaxVarying = 32765;
// Chunk size for the blob segments that are written and read; e.g. 70000 bytes go out as 32768,
// 32768 and 4464.
constexpr unsigned BlobSegment = 32768;

// The most bytes one character takes in a character set: Firebird declares a
// text parameter's length in bytes, that many characters times this.
unsigned BytesPerCharacter(unsigned ACharSet)
{
    // Only the low byte of ACharSet is compared; higher bits do not change the result.
    switch (ACharSet & 0xFF) {
    case 3: return 3;   // UNICODE_FSS
    case 4: return 4;   // UTF8
    case 69: return 4;  // GB18030
    case 5:
    case 6:
    case 44:
    case 56:
    case 57:
    case 67:
    case 68: return 2;  // SJIS, EUCJ, KSC, BIG5, GB2312, GBK, CP943C
    default: return 1;
    }
}

// Drops the last UTF-8 character by stepping back over continuation bytes (10xxxxxx) to its lead
// byte; e.g. "aé" (61 C3 A9) steps from A9 to C3 and returns "a". It is only called on text longer
// than a length, so never on empty text.
std::string_view WithoutLastCharacter(std::string_view AText)
{
    std::size_t end = AText.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(AText[end]) & 0xC0) == 0x80) --end;
    return AText.substr(0, end);
}

// Types that BuildOutput sends as double once the unscaled integers have been picked out before
// it.
bool IsNumericType(unsigned AType)
{
    return AType == SQL_SHORT || AType == SQL_LONG || AType == SQL_INT64 || AType == SQL_FLOAT || AType == SQL_DOUBLE ||
           AType == SQL_D_FLOAT;
}

}  // namespace

// The prepared statement and its input metadata go into members only at the end, so if any step
// throws, Statement stays empty and the next Prepare or Execute starts over.
void TFbStatement::TImpl::Prepare(TStatusWrapper& AStatus)
{
    Firebird::IAttachment* attachment = Connection.Handle();
    TRef<Firebird::IStatement> statement(attachment->prepare(&AStatus, Transaction.Handle(), 0,
                                                             Translated.PositionalSql.c_str(), SQL_DIALECT_V6,
                                                             Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    const unsigned type = statement->getType(&AStatus);
    TRef<Firebird::IMessageMetadata> input(statement->getInputMetadata(&AStatus));
    // With named parameters, ParamAt indexes ParameterAtPosition by server position, so the two
    // counts must agree.
    if (Named && input->getCount(&AStatus) != Translated.ParameterAtPosition.size()) {
        throw Exception("Parameter count mismatch in statement");
    }
    const TRef<Firebird::IMessageMetadata> declared(statement->getOutputMetadata(&AStatus));
    BuildOutput(AStatus, declared.get());
    // Only select and select-for-update statements open a cursor in Run; all others are executed
    // directly.
    IsSelect = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    const unsigned count = input->getCount(&AStatus);
    DeclaredParams.clear();
    for (unsigned i = 0; i < count; ++i) {
        // The null flag is stripped from the declared type so that BuildInput can compare it with
        // SQL_BLOB, SQL_VARYING and SQL_TEXT.
        DeclaredParams.push_back(
            {input->getType(&AStatus, i) & ~1u, input->getLength(&AStatus, i), input->getCharSet(&AStatus, i)});
    }
    // A new statement invalidates the cached input message, so the first BuildInput after this
    // describes it anew.
    SentShapes.clear();
    SentMeta.reset();
    InputMeta = std::move(input);
    Statement = std::move(statement);
}

// Output columns are coerced to the few kinds the program reads: 64-bit
// integers, doubles (also for scaled NUMERIC/DECIMAL), VARCHAR text (CHAR
// included), text blobs and timestamps (DATE included).
void TFbStatement::TImpl::BuildOutput(TStatusWrapper& AStatus, Firebird::IMessageMetadata* ADeclared)
{
    // The builder starts from the server's metadata, so a type that is not changed keeps its
    // declared length, scale and character set; every column gets the +1 null flag.
    const unsigned count = ADeclared->getCount(&AStatus);
    const TRef<Firebird::IMetadataBuilder> builder(ADeclared->getBuilder(&AStatus));
    Fields.clear();
    FieldIndex.clear();
    for (unsigned i = 0; i < count; ++i) {
        const unsigned type = ADeclared->getType(&AStatus, i) & ~1u;
        const int scale = ADeclared->getScale(&AStatus, i);
        // Scale-0 integers of any width become SQL_INT64, while a scaled one such as NUMERIC(9,2)
        // (scale -2) falls to the double branch.
        if ((type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && scale == 0) {
            builder->setType(&AStatus, i, SQL_INT64 + 1);
            builder->setLength(&AStatus, i, sizeof(ISC_INT64));
            builder->setScale(&AStatus, i, 0);
        } else if (IsNumericType(type)) {
            builder->setType(&AStatus, i, SQL_DOUBLE + 1);
            builder->setLength(&AStatus, i, sizeof(double));
            builder->setScale(&AStatus, i, 0);
        } else if (type == SQL_TEXT) {
            // Only the type changes: the declared byte length carries over to the VARCHAR.
            builder->setType(&AStatus, i, SQL_VARYING + 1);
        } else if (type == SQL_TYPE_DATE) {
            // Date and timestamp columns then share one timestamp reader.
            builder->setType(&AStatus, i, SQL_TIMESTAMP + 1);
            builder->setLength(&AStatus, i, sizeof(ISC_TIMESTAMP));
        } else {
            builder->setType(&AStatus, i, type + 1);
        }
        const char* alias = ADeclared->getAlias(&AStatus, i);
        std::string name = UpperAscii(alias ? alias : "");
        // emplace keeps the first index when two columns share an upper-cased alias, so Field
        // finds the leftmost; a null alias is stored as an empty name.
        FieldIndex.emplace(name, i);
        Fields.push_back(TFbField(*Owner, i, name));
    }
    OutputMeta.reset(builder->getMetadata(&AStatus));
    // Sized from the coerced metadata and zero-filled; fetch and execute overwrite it in place, so
    // the fields always read the current row from it.
    OutputBuffer.assign(OutputMeta->getMessageLength(&AStatus), 0);
    Columns.clear();
    for (unsigned i = 0; i < count; ++i) {
        // Offsets are read once here, so reading a column needs no metadata call.
        Columns.push_back({OutputMeta->getType(&AStatus, i) & ~1u, OutputMeta->getOffset(&AStatus, i),
                           OutputMeta->getNullOffset(&AStatus, i)});
    }
}

// Without named parameters every position gets one shared default TFbParam. With them, the find
// result is dereferenced unchecked, so every name in ParameterAtPosition must be a key of Params.
const TFbParam& TFbStatement::TImpl::ParamAt(unsigned APosition) const
{
    static const TFbParam NullParam;
    if (!Named) return NullParam;
    return Params.find(Translated.ParameterAtPosition[APosition])->second;
}

// The input message is built for the values at hand: each value keeps its own
// kind and the server converts it to the parameter's declared type (and reports
// a value the column cannot take). Text for a blob parameter goes into a new blob.
// A text travels as a VARCHAR of its length rounded up to 64 bytes (the server
// reads the length the value carries), so that rows of one statement whose
// texts differ by a few characters share one message layout.
Firebird::IMessageMetadata* TFbStatement::TImpl::BuildInput(TStatusWrapper& AStatus,
                                                            std::vector<unsigned char>& ABuffer)
{
    const auto count = static_cast<unsigned>(DeclaredParams.size());
    // One shape per declared parameter, chosen from the value's kind and then compared with the
    // shapes last sent.
    std::vector<TParamShape> shapes(count);
    // Texts cut to their column, by position; the parameter keeps its value.
    std::map<unsigned, std::string> cut;
    for (unsigned i = 0; i < count; ++i) {
        const TDeclaredParam& declared = DeclaredParams[i];
        const TFbParam::TValue& value = ParamAt(i).Value();
        // A non-null value for a blob parameter keeps the declared blob type whatever its kind;
        // the value is written into a blob in the second pass.
        if (declared.Type == SQL_BLOB && !std::holds_alternative<std::monostate>(value)) {
            shapes[i] = {SQL_BLOB + 1, declared.Length, true};
        } else if (std::holds_alternative<std::int64_t>(value)) {
            shapes[i] = {SQL_INT64 + 1, sizeof(ISC_INT64), false};
        } else if (std::holds_alternative<double>(value)) {
            shapes[i] = {SQL_DOUBLE + 1, sizeof(double), false};
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            // Only text for a CHAR or VARCHAR parameter whose TFbParam asks for CutToFit is
            // shortened; other text is sent whole.
            if (ParamAt(i).CutToFit() && (declared.Type == SQL_VARYING || declared.Type == SQL_TEXT)) {
                // The declared length is in bytes, so it is divided back into characters; e.g. a
                // UTF8 column declaring 140 bytes keeps 140 / 4 = 35 characters.
                std::string_view kept = FirstCharacters(*text, declared.Length / BytesPerCharacter(declared.CharSet));
                // A column without a character set counts bytes: no more of
                // them either, and no character cut in half.
                while (kept.size() > declared.Length) kept = WithoutLastCharacter(kept);
                // cut is a std::map, so the pointer to cut[i] stays valid as later entries are
                // added, and the second pass finds the same string by position.
                cut[i] = kept;
                text = &cut[i];
            }
            // The check runs on the cut text, so a long text that CutToFit shortens can still
            // pass.
            if (text->size() > MaxVarying) {
                throw Exception(
                    Format("Text of %zu bytes is too long for a parameter of this statement", text->size()));
            }
            // Rounded up to a multiple of 64, at least 64: 0 bytes give 64, 70 give 128; a
            // 32765-byte text rounds to 32768 and is capped back to 32765.
            const std::size_t rounded = (std::max<std::size_t>(text->size(), 1) + 63) / 64 * 64;
            shapes[i] = {SQL_VARYING + 1, static_cast<unsigned>(std::min(rounded, MaxVarying)), false};
        } else if (std::holds_alternative<TFbDateTimeValue>(value)) {
            shapes[i] = {SQL_TIMESTAMP + 1, sizeof(ISC_TIMESTAMP), false};
        } else {
            // Null values keep the declared type and length; for them only the null indicator is
            // written below.
            shapes[i] = {declared.Type + 1, declared.Length, true};
        }
    }
    // Metadata is rebuilt only on first use or when a shape differs, e.g. a text moving from the
    // 64-byte to the 128-byte length; TParamShape compares all three fields.
    if (!SentMeta || shapes != SentShapes) DescribeInput(AStatus, shapes);
    // Sized from the current layout and zero-filled, so the bytes past a text's length are zeros.
    ABuffer.assign(SentLength, 0);
    for (unsigned i = 0; i < count; ++i) {
        unsigned char* data = ABuffer.data() + SentLayout[i].Offset;
        const TFbParam::TValue& value = ParamAt(i).Value();
        const bool null = std::holds_alternative<std::monostate>(value);
        // Every parameter's indicator is written: -1 marks null, 0 a value.
        StoreValue<short>(ABuffer.data() + SentLayout[i].NullOffset, null ? -1 : 0);
        if (null) continue;
        // Goes by the declared type, as the first pass did, so every non-null blob value finds a
        // blob slot that holds an ISC_QUAD id.
        if (DeclaredParams[i].Type == SQL_BLOB) {
            // A text goes in as it is (a label may be megabytes); a number as
            // its text.
            std::string number;
            std::string_view text;
            if (const auto* s = std::get_if<std::string>(&value)) {
                text = *s;
            } else if (const auto* n = std::get_if<std::int64_t>(&value)) {
                // number owns the formatted digits so that the string_view stays valid through
                // WriteBlob.
                text = number = FormatInteger(*n);
            } else if (const auto* d = std::get_if<double>(&value)) {
                text = number = FormatDouble(*d);
            } else {
                throw Exception("A date-time cannot be written into a blob column");
            }
            ISC_QUAD id;
            // The blob is created in the statement's transaction before execution, and the message
            // carries only its id.
            WriteBlob(AStatus, text, id);
            StoreValue(data, id);
        } else if (const auto* n = std::get_if<std::int64_t>(&value)) {
            StoreValue(data, *n);
        } else if (const auto* d = std::get_if<double>(&value)) {
            StoreValue(data, *d);
        } else if (const auto* s = std::get_if<std::string>(&value)) {
            // Takes the cut copy when the first pass made one, so the bytes match the length the
            // shape was chosen for.
            if (const auto found = cut.find(i); found != cut.end()) s = &found->second;
            // The length fits in ISC_USHORT because a longer text threw in the first pass; a
            // VARCHAR slot is a two-byte length followed by the bytes.
            const auto length = static_cast<ISC_USHORT>(s->size());
            StoreValue(data, length);
            std::memcpy(data + sizeof length, s->data(), s->size());
        } else if (const auto* t = std::get_if<TFbDateTimeValue>(&value)) {
            StoreValue(data, EncodeTimestamp(t->Value));
        }
    }
    // The metadata belongs to the statement and is replaced when the shapes next change or the
    // statement is prepared again.
    return SentMeta.get();
}

void TFbStatement::TImpl::DescribeInput(TStatusWrapper& AStatus, const std::vector<TParamShape>& AShapes)
{
    // Starting from the server's input metadata lets AsDeclared parameters keep their length,
    // scale and character set when only the type is set.
    const TRef<Firebird::IMetadataBuilder> builder(InputMeta->getBuilder(&AStatus));
    for (unsigned i = 0; i < AShapes.size(); ++i) {
        const TParamShape& shape = AShapes[i];
        builder->setType(&AStatus, i, shape.Type);
        if (shape.AsDeclared) continue;
        switch (shape.Type) {
        case SQL_INT64 + 1:
        case SQL_DOUBLE + 1:
        case SQL_TIMESTAMP + 1:
            builder->setLength(&AStatus, i, shape.Length);
            builder->setScale(&AStatus, i, 0);
            break;
        case SQL_VARYING + 1:
            builder->setLength(&AStatus, i, shape.Length);
            builder->setScale(&AStatus, i, 0);
            // Text is always sent as UTF-8, whatever the column's own character set.
            builder->setCharSet(&AStatus, i, CharsetUtf8);
            break;
        default: break;
        }
    }
    TRef<Firebird::IMessageMetadata> meta(builder->getMetadata(&AStatus));
    std::vector<TParamLayout> layout;
    for (unsigned i = 0; i < AShapes.size(); ++i) {
        layout.push_back({meta->getOffset(&AStatus, i), meta->getNullOffset(&AStatus, i)});
    }
    // Layout, length and shapes are stored together, so BuildInput's reuse test and its writes
    // agree on one message.
    SentLength = meta->getMessageLength(&AStatus);
    SentLayout = std::move(layout);
    SentShapes = AShapes;
    SentMeta = std::move(meta);
}

void TFbStatement::TImpl::WriteBlob(TStatusWrapper& AStatus, std::string_view AText, ISC_QUAD& AId)
{
    Firebird::IAttachment* attachment = Connection.Handle();
    TRef<Firebird::IBlob> blob(attachment->createBlob(&AStatus, Transaction.Handle(), &AId, 0, nullptr));
    // Each segment is at most BlobSegment bytes, taken from the text in order; an empty text
    // writes no segment and leaves an empty blob.
    for (std::size_t done = 0; done < AText.size(); done += BlobSegment) {
        const auto length = static_cast<unsigned>(std::min<std::size_t>(BlobSegment, AText.size() - done));
        blob->putSegment(&AStatus, length, AText.data() + done);
    }
    blob->close(&AStatus);
    Forget(blob);
}

std::string TFbStatement::TImpl::ReadBlob(const ISC_QUAD& AId) const
{
    return Guarded([&](TStatusWrapper& AStatus) {
        Firebird::IAttachment* attachment = Connection.Handle();
        // Copied because openBlob takes a writable id.
        ISC_QUAD id = AId;
        TRef<Firebird::IBlob> blob(attachment->openBlob(&AStatus, Transaction.Handle(), &id, 0, nullptr));
        std::string result;
        std::vector<char> segment(BlobSegment);
        for (;;) {
            unsigned length = 0;
            const int code = blob->getSegment(&AStatus, static_cast<unsigned>(segment.size()), segment.data(), &length);
            // RESULT_SEGMENT reports a segment that only partly fit the buffer; both it and
            // RESULT_OK append data, and any other code ends the loop.
            if (code != Firebird::IStatus::RESULT_OK && code != Firebird::IStatus::RESULT_SEGMENT) break;
            result.append(segment.data(), length);
        }
        blob->close(&AStatus);
        Forget(blob);
        return result;
    });
}

void TFbStatement::TImpl::Run(TStatusWrapper& AStatus)
{
    std::vector<unsigned char> input;
    // The input message is built on every run, so parameter values set since the last execution
    // are picked up.
    Firebird::IMessageMetadata* const inputMeta = BuildInput(AStatus, input);
    Firebird::ITransaction* transaction = Transaction.Handle();
    if (IsSelect) {
        Cursor.reset(Statement->openCursor(&AStatus, transaction, inputMeta, input.data(), OutputMeta.get(), 0));
        // Fetching at once makes Eof true right after Execute for a select that returns no rows.
        FetchNext(AStatus);
    } else {
        // A non-select with output columns returns its single row into OutputBuffer, and that row
        // then counts as current; without columns HasRow is false.
        const bool hasOutput = !Fields.empty();
        Statement->execute(&AStatus, transaction, inputMeta, input.data(), hasOutput ? OutputMeta.get() : nullptr,
                           hasOutput ? OutputBuffer.data() : nullptr);
        HasRow = hasOutput;
    }
}

bool TFbStatement::TImpl::FetchNext(TStatusWrapper& AStatus)
{
    if (!Cursor) {
        HasRow = false;
        return false;
    }
    // Any result other than RESULT_OK, such as the end of the data, leaves no current row.
    HasRow = Cursor->fetchNext(&AStatus, OutputBuffer.data()) == Firebird::IStatus::RESULT_OK;
    return HasRow;
}

void TFbStatement::TImpl::CloseCursor()
{
    HasRow = false;
    if (!Cursor) return;
    // A cursor that fails to close is let go of all the same.
    TRef<Firebird::IResultSet> cursor = std::move(Cursor);
    Guarded([&](TStatusWrapper& AStatus) {
        cursor->close(&AStatus);
        Forget(cursor);
    });
}

void TFbStatement::TImpl::Free()
{
    // A statement never prepared or already freed has nothing to free.
    if (!Statement) return;
    Guarded([&](TStatusWrapper& AStatus) {
        Statement->free(&AStatus);
        Forget(Statement);
    });
}

TFbStatement::TFbStatement(TFbConnection& AConnection, TFbTransaction& ATransaction, std::string ASql,
                           bool ANamedParameters)
    : FImpl(std::make_unique<TImpl>(this, AConnection, ATransaction, std::move(ASql), ANamedParameters))
{
}

TFbStatement::~TFbStatement()
{
    // Each step has its own try block, so Free still runs when closing the cursor throws, and
    // nothing escapes the destructor.
    try {
        FImpl->CloseCursor();
    } catch (...) {
        // A cursor that cannot be closed goes with its transaction.
    }
    try {
        FImpl->Free();
    } catch (...) {
        // Its owner releases a statement that cannot be freed.
    }
}

const std::string& TFbStatement::Sql() const { return FImpl->Sql; }

TFbParam& TFbStatement::Param(std::string_view AName)
{
    // The lookup key is upper-cased in ASCII; a statement built without named parameters has no
    // Params and always throws.
    auto found = FImpl->Params.find(UpperAscii(AName));
    if (found == FImpl->Params.end()) {
        throw Exception(Format("Parameter \"%.*s\" not found", static_cast<int>(AName.size()), AName.data()));
    }
    return found->second;
}

void TFbStatement::Prepare()
{
    Guarded([&](TStatusWrapper& AStatus) {
        // Prepares only once; later calls keep the prepared statement.
        if (!FImpl->Statement) FImpl->Prepare(AStatus);
    });
}

void TFbStatement::Execute()
{
    // The previous run's cursor is closed before the statement runs again.
    FImpl->CloseCursor();
    Guarded([&](TStatusWrapper& AStatus) {
        if (!FImpl->Statement) FImpl->Prepare(AStatus);
        FImpl->Run(AStatus);
    });
}

// Eof is true past the last row, and after a non-select that has no output columns.
bool TFbStatement::Eof() const { return !FImpl->HasRow; }

bool TFbStatement::Fetch()
{
    return Guarded([&](TStatusWrapper& AStatus) { return FImpl->FetchNext(AStatus); });
}

void TFbStatement::Close() { FImpl->CloseCursor(); }

const TFbField& TFbStatement::Field(std::string_view AName)
{
    // The checks run in order: prepared, known column, current row, so an unknown name throws even
    // when there is no row.
    if (!FImpl->Statement) throw Exception("Statement has not been executed");
    auto found = FImpl->FieldIndex.find(UpperAscii(AName));
    if (found == FImpl->FieldIndex.end()) {
        throw Exception(Format("Column unknown: %.*s", static_cast<int>(AName.size()), AName.data()));
    }
    if (!FImpl->HasRow) throw Exception("No current row");
    return FImpl->Fields[found->second];
}

const TFbField& TFbStatement::FieldAt(unsigned AIndex)
{
    if (!FImpl->Statement) throw Exception("Statement has not been executed");
    // AIndex is zero-based over the output columns.
    if (AIndex >= FImpl->Fields.size()) throw Exception(Format("Column %u does not exist", AIndex));
    if (!FImpl->HasRow) throw Exception("No current row");
    return FImpl->Fields[AIndex];
}

}  // namespace qorita::fb
