#include "layout.hpp"

#include <array>

#include "lexer.hpp"
#include "messages.hpp"

namespace compiler {

namespace {

constexpr int indentSize = 100;  // slot 0 and 99 levels

// The filter's state.
enum LayoutState : int {
  lsNORMAL,   // tokens come from the lexer
  lsPENDING,  // a layout token went out; the held token follows
  lsDEDENT,   // closing levels down to the held token's column
  lsEND,      // closing the levels left open at the end of input
};

std::array<std::size_t, indentSize> indent;  // columns; indent[0] stays 0
int nindent;                                 // entries in use above slot 0
LayoutState lstate;
int heldtok;  // the first token of a new line, held back behind its layout tokens

void pushindent() {
  if (nindent + 1 >= indentSize) errexit(msgIndentTooDeep);
  ++nindent;
  indent[static_cast<std::size_t>(nindent)] = tokcol;
}

// Callers pop only above a column greater than 0, so slot 0 is never removed.
void popindent() { --nindent; }

std::size_t topindent() { return indent[static_cast<std::size_t>(nindent)]; }

// A raw token: unchanged on the line of the previous one, else behind the layout tokens
// that the change of line and column makes.
void normaltoken() {
  const int noted = lineno;
  lex();
  if (token == tkEOF) {
    token = tkSEMI;
    lstate = lsEND;
    return;
  }
  if (lineno == noted) return;
  heldtok = token;
  if (topindent() == tokcol) {
    token = tkSEMI;
    lstate = lsPENDING;
  } else if (topindent() < tokcol) {
    token = tkLBRACE;
    pushindent();
    lstate = lsPENDING;
  } else {
    token = tkSEMI;
    lstate = lsDEDENT;
  }
}

}  // namespace

void startlayout() { pushindent(); }

void nexttoken() {
  switch (lstate) {
    case lsNORMAL: normaltoken(); break;
    case lsPENDING:
      token = heldtok;
      lstate = lsNORMAL;
      break;
    case lsDEDENT:
      if (topindent() > tokcol) {
        token = tkRBRACE;
        popindent();
      } else {
        token = heldtok;
        lstate = lsNORMAL;
      }
      break;
    case lsEND:
      if (nindent > 1) {
        token = tkRBRACE;
        popindent();
      } else {
        token = tkEOF;
      }
      break;
  }
}

bool layouttoken() { return lstate != lsNORMAL; }

void resetlayout() {
  indent.fill(0);
  nindent = 0;
  lstate = lsNORMAL;
  heldtok = 0;
}

}  // namespace compiler
