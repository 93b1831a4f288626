// The requests the server answers, one group to a file: diagnostics (diagnose.cpp), hover
// (hover.cpp), definition, references and rename (navigate.cpp), document symbols and
// semantic tokens (symbols.cpp), completion and signature help (complete.cpp), code actions
// (actions.cpp). Each takes the document and the request's parameters and gives its result.
#pragma once

#include "documents.hpp"
#include "framing.hpp"
#include "positions.hpp"

namespace lsp {

// What the server tells the client it can do, for initialize's answer.
json capabilities(Encoding e);

// The diagnostics of a document for textDocument/publishDiagnostics.
json diagnostics(const Document& d, Encoding e);

json hover(const Document& d, const json& params, Encoding e);
json definition(const Document& d, const json& params, Encoding e);
json references(const Document& d, const json& params, Encoding e);
json preparerename(const Document& d, const json& params, Encoding e);
// A rename's edit, or a sentence saying why the new name cannot stand (the result is then a string).
json rename(const Document& d, const json& params, Encoding e);
json documentsymbols(const Document& d, Encoding e);
json semantictokens(const Document& d, Encoding e);
json semanticlegend();
json completion(const Document& d, const json& params, Encoding e);
json signaturehelp(const Document& d, const json& params, Encoding e);
json codeactions(const Document& d, const json& params, Encoding e);

// The range of a word at a place of a document, as long as the word there is (one byte for
// none; nothing past the line's end).
json wordrange(const Document& d, toolchain::Place at, Encoding e);
// The use under a request's position, or nullptr.
const Use* useunder(const Document& d, const json& params, Encoding e);

}  // namespace lsp
