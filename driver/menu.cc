#include "driver/menu.h"

#include <string>
#include <string_view>

#include "driver/options.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "session/outcome.h"
#include "session/screen.h"
#include "toolkit/case_map.h"

namespace zev {

namespace {

constexpr int kWhite = 15;
constexpr int kYellow = 14;

// Names are kept to the first twelve characters typed.
constexpr size_t kNameLength = 12;

// Frame glyphs by their code page 437 codes.
constexpr unsigned char kTopLeft = 218;      // ┌
constexpr unsigned char kTopRight = 191;     // ┐
constexpr unsigned char kBottomLeft = 192;   // └
constexpr unsigned char kBottomRight = 217;  // ┘
constexpr unsigned char kHorizontal = 196;   // ─
constexpr unsigned char kVertical = 179;     // │
constexpr unsigned char kTeeRight = 195;     // ├
constexpr unsigned char kTeeLeft = 180;      // ┤
constexpr unsigned char kTeeDown = 194;      // ┬
constexpr unsigned char kTeeUp = 193;        // ┴
constexpr unsigned char kCross = 197;        // ┼

// Widths of the cells between the frame lines.
constexpr size_t kInnerWidth = 77;  // columns 2-78
constexpr size_t kLeftText = 34;    // columns 5-38
constexpr size_t kRightText = 37;   // columns 42-78
constexpr size_t kNotice = 34;      // columns 45-78

constexpr std::string_view kMakerNotice = "  (c) the ZEV developers";
static_assert(kMakerNotice.size() <= kNotice);

void Glyphs(unsigned char glyph, size_t count) {
  for (size_t i = 0; i < count; ++i) console::WriteGlyph(glyph);
}

void Highlight(std::string_view text) {
  console::SetTextColour(kYellow);
  console::WriteText(text);
  console::SetTextColour(kWhite);
}

// `text` and the blanks that fill its cell out to `width`.
void CellText(std::string_view text, size_t width) {
  console::WriteText(text);
  console::WritePadding(width - text.size());
}

void EndRow(unsigned char right) {
  console::WriteGlyph(right);
  console::WriteLineEnd();
}

// The frame rows above and below the title: `joint` at column 7.
void TitleFrameRow(unsigned char left, unsigned char joint, unsigned char right) {
  console::WriteGlyph(left);
  Glyphs(kHorizontal, 5);
  console::WriteGlyph(joint);
  Glyphs(kHorizontal, 71);
  EndRow(right);
}

// The frame rows of the option table: `joint` at columns 4, 39 and 41.
void TableFrameRow(unsigned char joint) {
  console::WriteGlyph(kTeeRight);
  Glyphs(kHorizontal, 2);
  console::WriteGlyph(joint);
  Glyphs(kHorizontal, kLeftText);
  console::WriteGlyph(joint);
  Glyphs(kHorizontal, 1);
  console::WriteGlyph(joint);
  Glyphs(kHorizontal, kRightText);
  EndRow(kTeeLeft);
}

void TitleRow() {
  console::WriteGlyph(kVertical);
  Highlight(" ZEV ");
  console::WriteGlyph(kVertical);
  console::WriteText(" ");
  Highlight("Z");
  console::WriteText("evolin ");
  Highlight("T");
  console::WriteText("ext ");
  Highlight("U");
  console::WriteText("tilities [Version 1.6]");
  CellText(kMakerNotice, kNotice);
  EndRow(kVertical);
}

void TextRow(std::string_view text) {
  console::WriteGlyph(kVertical);
  CellText(text, kInnerWidth);
  EndRow(kVertical);
}

// One row of the option table. A null text stands for the frame line that
// runs through that half of the row; a blank letter carries on the option
// above it.
struct OptionRow {
  char left_letter;
  const char* left_text;
  char right_letter;
  const char* right_text;
};

constexpr OptionRow kOptionRows[] = {
    {'L', " Convert text to LOWER case.", 'R', " REVERSE lines of text in a file."},
    {'U', " Convert text to UPPER case.", ' ', "  See you later --> retal ouy eeS"},
    {'F', " Capitalize each word in file", 'S', " SOUNDEX code for 1st word/all lines."},
    {'J', " Reduce runs of spaces to 1 space", 'I', " INVERT order of lines in input file."},
    {0, nullptr, 0, nullptr},  // the frame row between the two groups
    {'A', " Flush right (pad with spaces)", 'B', " Strip Hi-BITS (WordStar -> ASCII)."},
    {'P', " PULL left margin of text flush.", 'G', " GO from ASCII -> WordStar."},
    {'N', " Add line NUMBERS to output file.", 0, nullptr},
    {'C', " CENTER text on 80 character line", 'W', " Extract sorted list of unique WORDS."},
    {'E', " EXTEND/Chop lines (with wordwrap)", 'Q', " QUICK sort all lines in the input"},
    {0, nullptr, ' ', "  file (Limit: 625 non-blank lines)."},
    {'Z', " ZAP blank lines.", 'D', " DETERMINE Character Frequency."},
    {'H', " HACK spaces off end of text lines", 'T', " TOTAL # of lines & words in file."},
};

void Letter(char letter) {
  if (letter == ' ') {
    console::WriteText(" ");
  } else {
    Highlight(std::string_view(&letter, 1));
  }
}

void OptionTableRow(const OptionRow& row) {
  if (row.left_text == nullptr && row.right_text == nullptr) {
    TableFrameRow(kCross);
    return;
  }
  if (row.left_text == nullptr) {
    console::WriteGlyph(kTeeRight);
    Glyphs(kHorizontal, 2);
    console::WriteGlyph(kCross);
    Glyphs(kHorizontal, kLeftText);
    console::WriteGlyph(kTeeLeft);
  } else {
    console::WriteGlyph(kVertical);
    Letter(row.left_letter);
    console::WriteText(" ");
    console::WriteGlyph(kVertical);
    CellText(row.left_text, kLeftText);
    console::WriteGlyph(row.right_text == nullptr ? kTeeRight : kVertical);
  }
  if (row.right_text == nullptr) {
    Glyphs(kHorizontal, 1);
    console::WriteGlyph(kCross);
    Glyphs(kHorizontal, kRightText);
    EndRow(kTeeLeft);
  } else {
    Letter(row.right_letter);
    console::WriteGlyph(kVertical);
    CellText(row.right_text, kRightText);
    EndRow(kVertical);
  }
}

// The 24 rows of the box, each ended by a line end; fill-out blanks are
// padding, so plain output carries only the texts and the frame.
void DrawBox() {
  TitleFrameRow(kTopLeft, kTeeDown, kTopRight);  // row 1
  TitleRow();                                    // row 2
  TitleFrameRow(kTeeRight, kTeeUp, kTeeLeft);    // row 3
  TextRow("ZEV filters ASCII files, creating an output file with the result of its work.");  // 4
  TextRow("As the prompts appear below, enter the name of your input and output files,");    // 5
  TextRow("Then select processing option & enter its letter code (LUFAPNCZRSIBGWQ or T).");  // 6
  TableFrameRow(kTeeDown);                                       // row 7
  for (const OptionRow& row : kOptionRows) OptionTableRow(row);  // 8-20
  TableFrameRow(kTeeUp);                                         // row 21
  TextRow("");                                                   // row 22
  TextRow("");                                                   // row 23
  console::WriteGlyph(kBottomLeft);                              // row 24
  Glyphs(kHorizontal, kInnerWidth);
  EndRow(kBottomRight);
}

int ReportKeyboardInputEnded(const Run& run) {
  const Outcome ended = KeyboardInputEnded();
  ShowOutcome(run, ended);
  return ended.exit_code;
}

// Sets run.option to the first valid letter typed. Each character of the
// typed line, its CR and LF included, gets a prompt of its own; what follows
// the accepted letter stays for the next keyboard read. False when the
// keyboard input ended.
bool AskOption(Run& run) {
  for (;;) {
    ShowStatus(" Enter processing option (L,U,F,A,J,P,N,C,H,E,Z,R,S,I,B,G,W,Q,D or T): ");
    std::optional<char> typed = keyboard::ReadTypedChar();
    if (!typed) return false;
    char letter = UpperAsciiChar(*typed);
    if (IsValidOption(letter)) {
      run.option = letter;
      return true;
    }
  }
}

}  // namespace

std::optional<int> ShowMenu(Run& run) {
  // On a terminal too small for the box the console says so and goes on in
  // plain lines; it still holds the box, for a terminal made larger later.
  console::StartDialogue();
  console::ClearScreen();
  keyboard::HoldKeys();
  console::BeginFrame();
  DrawBox();
  console::EndFrame();

  console::MoveCursor(2, 22);
  console::WriteText(" Name of Input file: ");
  std::optional<ShortString> input_name = keyboard::ReadTextLine(kNameLength);
  if (!input_name) return ReportKeyboardInputEnded(run);
  if (input_name->empty()) {
    console::MoveCursor(1, 24);
    return kExitSuccess;
  }
  run.input_name = input_name->View();

  console::MoveCursor(2, kStatusRow);
  console::WriteText(" Press [RETURN] if you want option 'T' run WITHOUT creating output file.");
  console::MoveCursor(37, 22);
  console::WriteText("Output file? ");
  std::optional<ShortString> output_name = keyboard::ReadTextLine(kNameLength);
  if (!output_name) return ReportKeyboardInputEnded(run);
  run.output_name = output_name->View();
  ClearStatusRow();

  if (run.output_name.empty()) {
    run.option = 'T';  // totals on the screen only, no output file
  } else if (!AskOption(run)) {
    return ReportKeyboardInputEnded(run);
  }
  return std::nullopt;
}

}  // namespace zev
