// The recursive-descent parser over the filtered token stream: top-level declarations,
// statements, and expressions by operator precedence. Trees are built on the parser
// stack; each finished function or macro tree is stored in its symbol.
#pragma once

#include <string_view>

namespace compiler {

// Where in the grammar the parser stood when it stopped with a message: one site for each
// place that demands a token or a part. The front end tells the causes of one message apart
// by it ("missing tkRPAREN" closes a condition, a call, a parameter list ...).
enum ErrorSite : int {
  esNone,
  // expressions
  esIndexExpr,      // the index after [ in an expression
  esIndexClose,     // ] after an index
  esCallClose,      // ) after the arguments of a call in an expression
  esParenExpr,      // the expression after (
  esParenClose,     // ) after a parenthesised expression
  esAddrName,       // the name after &
  esUnaryOperand,   // the operand of - ! *
  esBinaryOperand,  // the right operand of a binary operator
  // statements
  esNameStmt,        // what follows a name at the start of a statement: ( [ or =
  esAssignValue,     // the value after =
  esAssignEnd,       // the end of an assignment
  esCallStmtClose,   // ) after the arguments of a call statement
  esCallStmtEnd,     // the end of a call statement
  esElemIndexExpr,   // the index of an element assigned to
  esElemIndexClose,  // ] after it
  esElemAssign,      // = after the element
  esReturnValue,     // what follows return
  esReturnEnd,       // the end of a return statement
  esIfOpen,          // ( after if
  esIfCond,          // the condition of if
  esIfClose,         // ) after it
  esIfBody,          // the statement or block of if
  esElseBody,        // the statement or block of else
  esWhileOpen,       // ( after while
  esWhileCond,       // the condition of while
  esWhileClose,      // ) after it
  esWhileBody,       // the statement or block of while
  esPrintOpen,       // ( after print
  esPrintList,       // the first item of print
  esPrintItem,       // an item after a comma in print
  esPrintClose,      // ) after the items
  esPrintEnd,        // the end of a print statement
  esSyscallOpen,     // ( after syscall
  esSyscallNumber,   // the number of syscall
  esSyscallComma,    // , after it
  esSyscallExpr,     // the value of syscall
  esSyscallClose,    // ) after it
  esSyscallEnd,      // the end of a syscall statement
  esDerefName,       // the name after * at the start of a statement
  esDerefAssign,     // = after it
  esDerefValue,      // the value after =
  esDerefEnd,        // the end of the statement
  esBlockEnd,        // the end of a block
  // declarations
  esParamsClose,  // ) after the parameters of a definition
  esDefBody,      // the body of a definition
  esArraySize,    // the size after [ of an array
  esArrayClose,   // ] after it
  esArrayEnd,     // what follows ]
  esGlobalDecl,   // what follows a name at the top level: , ; [ or (
  esDefName,      // the name after def
  esDefDecl,      // what follows def and a name: a number or (
  esConstEnd,     // the end of a constant's declaration
  esProgram,      // a top-level line that starts no declaration
};

// The site of the message that ended the run, esNone when the message came from elsewhere.
extern ErrorSite errsite;

// The name last taken off the parser's name stack: the callee of a call or the variable
// being resolved, when "unknown function" or "dovar: expect variable" ended the run.
std::string_view lastname();

// Parses the submission only: while set, each definition of main is taken out once parsed,
// so that a driver's own main can follow it.
extern bool dropmain;

// Parses the whole source; true if it stopped at the end of the input.
bool program();

void resetparser();

}  // namespace compiler
