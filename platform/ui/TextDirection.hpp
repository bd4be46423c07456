#pragma once

#include <string>
#include <string_view>

namespace zeroin::platform {

// One line of text in the order its characters are drawn from left to right: runs of a right-to-left
// script (Hebrew, Arabic) reversed, numbers inside them kept left to right, the neutral characters
// between them (spaces, punctuation) taking the direction around them, and mirrored brackets in
// right-to-left runs. The line's own direction is that of its first letter. Arabic letters are given
// their joined forms first (the presentation forms), as the text renderers shape no text. A line with
// no right-to-left letter is returned as it is.
// FIXME: no explicit direction marks or embeddings; and the front end orders each piece of a laid-out line
// (a link's, the plain text's) on its own, so a link inside right-to-left text keeps its place from the left.
std::string VisualOrder(std::string_view logical);

// For a renderer that shapes no text: the Devanagari vowel sign I, written after its consonant (or
// conjunct), drawn before it as it is read.
// FIXME: the other Indic scripts' reordering and conjunct forms need a shaping renderer.
std::string PrebaseVowelsFirst(std::string_view text);

} // namespace zeroin::platform
