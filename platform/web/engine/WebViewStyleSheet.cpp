/*
 * Holds the default CSS as one constant string, with no code that runs. The rules give elements
 * their display first, then margins, fonts and table layout, and rely on the cascade: where two
 * set the same property, the more specific selector wins, and between equals the later one.
 */
#include "platform/web/engine/WebViewStyleSheet.h"

namespace web {

// The header's extern declaration gives this const external linkage; without that include it would
// be private to this file. Everything between the raw string's delimiters is sheet text, so a C++
// comment there would become part of the CSS. Margins in em follow the element's own font size: in
// 16px text an h1 is 32px, with margins of 0.67 × 32 = 21.44px. Nested lists lose their margins
// because "ul ul" outranks "ul". Cells inherit vertical-align from their row, and rows from their
// group, so middle set on tbody reaches each td only while both inherit rules stay.
const char* const webViewUserAgentStyleSheet = R"CSS(
html { display: block; }
head, title, meta, link, style, script, noscript, template, base, param { display: none; }

body, div, p, address, blockquote, center, dl, dt, dd, fieldset, form, figure, figcaption,
header, footer, main, nav, section, article, aside, hgroup, h1, h2, h3, h4, h5, h6, hr, menu,
dir, ol, ul, pre, details, summary, legend, frameset, frame, iframe { display: block; }

body { margin: 8px; line-height: 1.2; color: black; }
p, blockquote, figure, dl, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }

h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }

ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0; }
li { display: list-item; }

b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { font-size: 0.83em; vertical-align: sub; }
sup { font-size: 0.83em; vertical-align: super; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
center { text-align: center; }
hr { border: 1px inset #dddddd; margin-top: 0.5em; margin-bottom: 0.5em; }

a:link, a[href] { color: #1a5fb4; text-decoration: underline; cursor: pointer; }
img { display: inline-block; border: none; }

table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }

input, button, select, textarea { display: inline-block; }
button { padding: 2px 6px; border: 1px solid #aaaaaa; background-color: #eeeeee; }
)CSS";

} // namespace web
