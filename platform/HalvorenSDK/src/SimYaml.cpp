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

}  // namespace hvsim
