/*
 * Turns a description text into the bytes of a module, library or image file. build_file splits
 * the text into statements and lets the first choose the writer: module descriptions go whole to
 * build_object_file, since a module statement also starts each further module, while library and
 * image must stand alone and hand on only the statements after them. A description_error becomes
 * build's false and message; build_or_throw rethrows it as std::runtime_error.
 */
#include "tools/mkobj/fixture.h"

#include "tools/mkobj/image_writer.h"
#include "tools/mkobj/library_writer.h"
#include "tools/mkobj/object_file.h"
#include "tools/mkobj/tokens.h"

namespace fixture {

namespace {

// The first statement says what the file is; it decides who reads the rest.
std::vector<uint8_t> build_file(const std::string& text) {
    std::vector<statement> statements = split_statements(text);
    if (statements.empty()) fail(1, "empty description: start with module, library or image");
    const statement& first = statements.front();
    // A quoted first token never counts as a keyword, so it falls through to the error.
    const std::string& kind = first.tokens[0].quoted ? std::string() : first.tokens[0].text;
    if (kind == "module") return build_object_file(statements);
    if (kind == "library" || kind == "image") {
        token_reader(first, 1).expect_end();
        std::vector<statement> rest(statements.begin() + 1, statements.end());
        return kind == "library" ? build_library(rest) : build_image(rest);
    }
    fail(first.line, "the description must start with module, library or image, not '" +
                         first.tokens[0].text + "'");
}

} // namespace

bool build(const std::string& text, std::vector<uint8_t>& out, std::string& error) {
    // out is assigned only on success, so after a failure it stays empty; exceptions other than
    // description_error pass through.
    out.clear();
    try {
        out = build_file(text);
        return true;
    } catch (const description_error& e) {
        error = e.what();
        return false;
    }
}

std::vector<uint8_t> build_or_throw(const std::string& text) {
    std::vector<uint8_t> out;
    std::string error;
    if (!build(text, out, error)) throw std::runtime_error(error);
    return out;
}

} // namespace fixture
