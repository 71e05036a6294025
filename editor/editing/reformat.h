// Paragraph reformat: the lines the selection touches joined into running
// text and broken again before the right margin.
#pragma once

namespace mvqn {

void reformatParagraph();

}  // namespace mvqn
