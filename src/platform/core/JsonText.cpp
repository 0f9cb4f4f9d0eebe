/*
 * Checks JSON text for size and then nesting before the parser sees it, and reports a refusal as
 * an empty result with a message instead of an exception. The depth scan is a plain character walk
 * that ignores brackets inside strings, so it also copes with malformed text and leaves syntax
 * errors to the parser.
 */
#include "platform/core/JsonText.h"

namespace platform {

int JsonText::Depth(const std::string& text, int stopAt) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Any result above stopAt just means too deep: with stopAt 2, "[[[[" returns 3 at the
            // third bracket.
            if (++depth > deepest && (deepest = depth) > stopAt) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::ordered_json> JsonText::Parse(const std::string& text, Limits limits, std::string& error) {
    if (text.size() > limits.maxBytes) {
        error = "larger than " + std::to_string(limits.maxBytes) + " bytes";
        return std::nullopt;
    }
    if (Depth(text, limits.maxDepth) > limits.maxDepth) {
        error = "nested deeper than " + std::to_string(limits.maxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
}

}  // namespace platform
