#include "xml/XmlSerialize.h"

#include "common/Exception.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qorita::xml::libxml {

namespace {

int AppendToString(void* AContext, const char* ABuffer, int ALength)
{
    static_cast<std::string*>(AContext)->append(ABuffer, static_cast<std::size_t>(ALength));
    return ALength;
}

// Whether an element above ANode declares any namespace: without one, nothing
// ANode uses can be declared outside it.
bool AncestorsDeclareNamespaces(const xmlNode* ANode)
{
    for (const xmlNode* parent = ANode->parent; parent != nullptr && parent->type == XML_ELEMENT_NODE;
         parent = parent->parent) {
        if (parent->nsDef != nullptr) return true;
    }
    return false;
}

// What libxml2 writes for a character of text content in place of the
// character (its xmlEscapeContent, used when the encoding is UTF-8).
std::string_view TextEscape(xmlChar AByte)
{
    switch (AByte) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '\r': return "&#13;";
    default: return {};
    }
}

// Where the first of the characters TextEscape escapes is in [ABegin, AEnd),
// or AEnd: sixteen bytes at a time where the processor can, as a label has a
// few such characters in thousands of bytes, or none.
const xmlChar* NextToEscape(const xmlChar* ABegin, const xmlChar* AEnd)
{
    const xmlChar* at = ABegin;
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; AEnd - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lt), _mm_cmpeq_epi8(bytes, gt)),
                                           _mm_or_si128(_mm_cmpeq_epi8(bytes, amp), _mm_cmpeq_epi8(bytes, cr)));
        if (const int mask = _mm_movemask_epi8(found); mask != 0) {
            return at + std::countr_zero(static_cast<unsigned>(mask));
        }
    }
#endif
    while (at < AEnd && TextEscape(*at).empty()) ++at;
    return at;
}

// Text content escaped as libxml2's own routine does it, byte for byte and
// with the same contract (as much as fits in *AOutLength, never an escape cut
// in two; *AOutLength and *AInLength say what was written and read), but with
// the runs between two escapes found sixteen bytes at a time and copied whole:
// the byte-by-byte routine cost an eighth of a run's instructions with a
// thousand labels to write.
int EscapeText(unsigned char* AOut, int* AOutLength, const xmlChar* AIn, int* AInLength)
{
    unsigned char* out = AOut;
    unsigned char* const outEnd = AOut + *AOutLength;
    const xmlChar* in = AIn;
    const xmlChar* const inEnd = AIn + *AInLength;
    while (in < inEnd && out < outEnd) {
        const xmlChar* const run = NextToEscape(in, in + std::min(inEnd - in, outEnd - out));
        std::memcpy(out, in, static_cast<std::size_t>(run - in));
        out += run - in;
        in = run;
        if (in == inEnd || out == outEnd) break;
        const std::string_view escape = TextEscape(*in);
        if (escape.empty() || static_cast<std::size_t>(outEnd - out) < escape.size()) break;
        std::memcpy(out, escape.data(), escape.size());
        out += escape.size();
        ++in;
    }
    *AOutLength = static_cast<int>(out - AOut);
    *AInLength = static_cast<int>(in - AIn);
    return 0;
}

// The way libxml2 has always written our trees, kept for a document with a
// document type declaration, which can make it write XHTML instead.
bool SerializeWithDeclaredType(xmlNode* ANode, xmlOutputWriteCallback AWrite, void* AContext)
{
    // UTF-8 as held (naming the encoding keeps non-ASCII characters as they
    // are instead of character references), with no conversion pass.
    std::unique_ptr<xmlOutputBuffer, int (*)(xmlOutputBuffer*)> output(
        xmlOutputBufferCreateIO(AWrite, nullptr, AContext, nullptr), xmlOutputBufferClose);
    if (!output) throw std::bad_alloc();
    if (ANode->type == XML_DOCUMENT_NODE) {
        for (xmlNode* child = ANode->children; child != nullptr; child = child->next) {
            xmlNodeDumpOutput(output.get(), ANode->doc, child, 0, 0, "UTF-8");
            xmlOutputBufferWrite(output.get(), 1, "\n");
        }
    } else {
        xmlNodeDumpOutput(output.get(), ANode->doc, ANode, 0, 0, "UTF-8");
    }
    const int error = output->error;
    const int closed = xmlOutputBufferClose(output.release());
    return error == 0 && closed >= 0;
}

}  // namespace

bool SerializeTo(const xmlNode* ANode, xmlOutputWriteCallback AWrite, void* AContext)
{
    // libxml2 writes from a node it does not change.
    auto* node = const_cast<xmlNode*>(ANode);
    if (node->doc != nullptr && xmlGetIntSubset(node->doc) != nullptr) {
        return SerializeWithDeclaredType(node, AWrite, AContext);
    }
    // UTF-8 as held: no encoding named, so no conversion pass, and the text
    // escape set to the one that keeps non-ASCII characters as they are (the
    // one libxml2 takes when UTF-8 is named). Attribute values are written
    // by libxml2 as before.
    using TSaveContext = std::unique_ptr<xmlSaveCtxt, int (*)(xmlSaveCtxt*)>;
    TSaveContext save(xmlSaveToIO(AWrite, nullptr, AContext, nullptr, XML_SAVE_AS_XML), xmlSaveClose);
    if (!save) throw std::bad_alloc();
    xmlSaveSetEscape(save.get(), EscapeText);
    bool written = true;
    if (node->type == XML_DOCUMENT_NODE) {
        for (xmlNode* child = node->children; child != nullptr && written; child = child->next) {
            written = xmlSaveTree(save.get(), child) >= 0 && xmlSaveFlush(save.get()) >= 0;
            // A line feed after each top-level node.
            if (written) written = AWrite(AContext, "\n", 1) == 1;
        }
    } else {
        written = xmlSaveTree(save.get(), node) >= 0;
    }
    return xmlSaveClose(save.release()) >= 0 && written;
}

std::string Serialize(const xmlNode* ANode, std::size_t ASizeHint)
{
    // Written straight into the string, with no intermediate buffer to grow
    // and copy.
    std::string result;
    result.reserve(ASizeHint);
    SerializeAppending(ANode, result);
    return result;
}

void SerializeAppending(const xmlNode* ANode, std::string& AText)
{
    if (!SerializeTo(ANode, AppendToString, &AText)) throw Exception("The XML document could not be serialized");
}

bool UsesOuterNamespace(const xmlNode* AElement)
{
    const auto declaredInside = [AElement](const xmlNode* AScope, const xmlNs* ANs) {
        for (const xmlNode* scope = AScope; scope != nullptr; scope = scope->parent) {
            for (const xmlNs* ns = scope->nsDef; ns != nullptr; ns = ns->next) {
                if (ns == ANs) return true;
            }
            if (scope == AElement) break;
        }
        return false;
    };
    const xmlNode* node = AElement;
    while (node != nullptr) {
        if (node->type == XML_ELEMENT_NODE) {
            if (node->ns != nullptr && !declaredInside(node, node->ns)) return true;
            for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
                if (attr->ns != nullptr && !declaredInside(node, attr->ns)) return true;
            }
            if (node->children != nullptr) {
                node = node->children;
                continue;
            }
        }
        // Next in document order, without leaving the subtree.
        while (node != AElement && node->next == nullptr) node = node->parent;
        node = node == AElement ? nullptr : node->next;
    }
    return false;
}

std::string StandaloneMarkup(const xmlNode* ANode, std::size_t ASizeHint)
{
    if (ANode->type != XML_ELEMENT_NODE || !AncestorsDeclareNamespaces(ANode) || !UsesOuterNamespace(ANode)) {
        return Serialize(ANode, ASizeHint);
    }
    TDocPtr scratch(xmlNewDoc(ToXml("1.0")));
    xmlNode* copy = scratch ? xmlDocCopyNode(const_cast<xmlNode*>(ANode), scratch.get(), 1) : nullptr;
    if (copy == nullptr) throw std::bad_alloc();
    xmlDocSetRootElement(scratch.get(), copy);
    return Serialize(copy, ASizeHint);
}

}  // namespace qorita::xml::libxml
