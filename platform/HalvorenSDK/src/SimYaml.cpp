#include "SimYaml.h"

#include <yaml-cpp/eventhandler.h>

#include <sstream>

namespace hvsim {

namespace {

// Notes where a document starts and drops its content.
class DocumentStart : public YAML::EventHandler {
public:
    YAML::Mark mark = YAML::Mark::null_mark();

    void OnDocumentStart(const YAML::Mark& at) override { mark = at; }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t,
                  const std::string&) override
    {}
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override
    {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                    YAML::EmitterStyle::value) override
    {}
    void OnMapEnd() override {}
};

// The length of the valid UTF-8 character that begins at text[i] (its code point in `code`), 0
// when none begins there: a stray continuation byte, an overlong form, a surrogate, a value past
// U+10FFFF or a character cut off by the end.
size_t Utf8Char(const std::string& text, size_t i, char32_t* code)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - i < length)
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0u) != 0x80u)
            return 0;
        value = (value << 6) | (next & 0x3Fu);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *code = value;
    return length;
}

std::string Where(const YAML::Mark& mark)
{
    return "line " + std::to_string(mark.line + 1) + ", column " + std::to_string(mark.column + 1);
}

}  // namespace

YAML::Node LoadOneDocument(const std::string& text, std::string* refusal)
{
    // The scanner of yaml-cpp 0.7.0 gives a ',' outside any flow collection (and a '?' after a
    // tagged scalar at the top level) as a token that no node can begin with; its parser then
    // reports an empty document without taking the token, and its next call finds the same token
    // again. YAML::LoadAll, which reads documents until none is left, therefore never ends on
    // such a text and keeps every empty document (about 1 GB a second). Here every call is made
    // once: YAML::Load reads the first document with one call, and a second parser looks with at
    // most three calls whether more follows and whether it still moves on.
    refusal->clear();
    YAML::Node root = YAML::Load(text);
    std::istringstream stream(text);
    YAML::Parser parser(stream);
    DocumentStart first, second, third;
    if (!parser.HandleNextDocument(first) || !parser.HandleNextDocument(second))
        return root;
    if (parser.HandleNextDocument(third) && third.mark.pos == second.mark.pos)
        *refusal = Where(second.mark) + ": stray text after the end of the document";
    else
        *refusal = "line " + std::to_string(second.mark.line + 1) + ": expected one YAML document";
    return root;
}

std::string Printable(const std::string& text, size_t maxBytes)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char32_t code = 0;
        const size_t length = Utf8Char(text, i, &code);
        // Controls, and the characters that reorder (bidirectional embeddings, overrides and
        // isolates) or break (line and paragraph separators) a line in a terminal or an editor.
        const bool masked = length == 0 || code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
                            (code >= 0x202A && code <= 0x202E) ||
                            (code >= 0x2066 && code <= 0x2069) || code == 0x2028 || code == 0x2029;
        if (out.size() + (masked ? 1 : length) > maxBytes)
            return out + "...";
        if (masked)
            out += '?';
        else
            out.append(text, i, length);
        i += length == 0 ? 1 : length;
    }
    return out;
}

std::string Quoted(const std::string& text)
{
    return "'" + Printable(text, 40) + "'";
}

}  // namespace hvsim
