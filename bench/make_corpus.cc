// Writes the benchmark's input files: CR LF text drawn from a fixed seed, so
// every machine gets the same bytes for the same kind and size.
//
//   zev_make_corpus KIND MIB OUTPUT
//
// KIND is one of
//   main    words of a few-thousand-word vocabulary with capitals,
//           punctuation and apostrophes; lines of 0 to 120 characters, about
//           1 in 50 longer than 255; empty lines, runs of spaces, tabs and
//           some bytes 128-255;
//   center  the same text with every line at most 80 characters;
//   words   lines of at most 120 characters over a vocabulary of 600 words,
//           so the distinct words (folded to lower case) stay at most 600;
//   sort    625 non-blank lines of at most 85 characters (MIB is ignored);
//   utf8    the main text as UTF-8, with no bytes of code page 437: about 8%
//           of its characters are not ASCII (Latin letters with diacritics,
//           some Greek words, a little CJK and emoji);
//   utf8center, utf8words, utf8sort
//           the center, words and sort kinds of that text;
//   utf8mix prose of real words in twelve languages and scripts (English,
//           German, French, Spanish, Polish, Czech, Turkish, Greek, Russian,
//           Vietnamese, partly with combining marks, Chinese and Japanese),
//           one language a line, now and then an emoji: about a quarter of
//           its characters are not ASCII; LF line ends, lines of at most 80
//           bytes, at most 600 distinct words.
// The file stops at the first line end at or after MIB mebibytes, so a
// smaller corpus of a kind is a prefix of a larger one.
//
// Only the standard library is used, and no standard distribution (their
// results differ between library implementations): std::mt19937_64 is fully
// defined by the standard, and the reduction to a range is done here.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

class Dice {
 public:
  explicit Dice(uint64_t seed) : engine_(seed) {}
  // Uniform in [0, n).
  uint32_t Below(uint32_t n) {
    return static_cast<uint32_t>(((engine_() >> 32) * static_cast<uint64_t>(n)) >> 32);
  }
  bool OneIn(uint32_t n) { return Below(n) == 0; }

 private:
  std::mt19937_64 engine_;
};

constexpr const char* kSyllables[] = {
    "a",  "an", "ar", "be", "bo",  "ca", "co",  "da", "de", "di",   "do",   "e",    "el",  "en",
    "er", "fa", "fo", "ga", "go",  "ha", "he",  "hi", "i",  "in",   "is",   "ja",   "ka",  "ke",
    "la", "le", "li", "lo", "ma",  "me", "mi",  "mo", "na", "ne",   "ni",   "no",   "o",   "on",
    "or", "pa", "pe", "po", "qua", "ra", "re",  "ri", "ro", "sa",   "se",   "si",   "so",  "st",
    "ta", "te", "th", "ti", "to",  "tr", "u",   "un", "ur", "va",   "ve",   "vi",   "wa",  "we",
    "wo", "xe", "ya", "yo", "za",  "ze", "ing", "ed", "ly", "ness", "tion", "ment", "ous", "ble"};
constexpr size_t kSyllableCount = sizeof(kSyllables) / sizeof(kSyllables[0]);

// `count` distinct lower-case words of 2 to 12 letters; about 1 in 25 holds
// an inner apostrophe (don't, o'clock).
std::vector<std::string> MakeVocabulary(Dice& dice, size_t count) {
  std::vector<std::string> words;
  std::vector<std::string> seen;
  while (words.size() < count) {
    std::string word;
    uint32_t syllables = 1 + dice.Below(4);
    for (uint32_t i = 0; i < syllables; ++i) word += kSyllables[dice.Below(kSyllableCount)];
    if (word.size() < 2 || word.size() > 12) continue;
    if (dice.OneIn(25))
      word.insert(word.begin() + 1 + dice.Below(static_cast<uint32_t>(word.size() - 1)), '\'');
    bool duplicate = false;
    for (const std::string& other : words) {
      if (other == word) {
        duplicate = true;
        break;
      }
    }
    if (!duplicate) words.push_back(word);
  }
  return words;
}

// The UTF-8 corpus's words: about a third with one or two letters accented,
// 1 in 40 written in Greek letters, 1 in 80 a CJK word of two or three
// ideographs.
std::string Utf8Word(Dice& dice, const std::string& word) {
  static constexpr const char* kAccents[26][4] = {{"á", "à", "ä", "â"},
                                                  {},
                                                  {"ç", "ç", "ç", "ç"},
                                                  {},
                                                  {"é", "è", "ê", "ë"},
                                                  {},
                                                  {},
                                                  {},
                                                  {"í", "ï", "î", "í"},
                                                  {},
                                                  {},
                                                  {},
                                                  {},
                                                  {"ñ", "ñ", "ñ", "ñ"},
                                                  {"ó", "ö", "ô", "ø"},
                                                  {},
                                                  {},
                                                  {},
                                                  {"ß", "ş", "š", "ß"},
                                                  {},
                                                  {"ú", "ü", "û", "ù"},
                                                  {},
                                                  {},
                                                  {},
                                                  {"ÿ", "ý", "ý", "ÿ"},
                                                  {"ž", "ž", "ž", "ž"}};
  static constexpr const char* kGreek[26] = {"α", "β", "ψ", "δ", "ε", "φ", "γ", "η", "ι",
                                             "ξ", "κ", "λ", "μ", "ν", "ο", "π", "ϙ", "ρ",
                                             "σ", "τ", "θ", "ω", "ς", "χ", "υ", "ζ"};
  static constexpr const char* kIdeographs[] = {"中", "文", "日", "本", "語", "人", "大", "小",
                                                "山", "川", "水", "火", "木", "金", "土", "月",
                                                "年", "時", "書", "字", "學", "生", "國", "家"};
  const uint32_t c = dice.Below(320);
  std::string out;
  if (c < 4) {
    const uint32_t n = 2 + dice.Below(2);
    for (uint32_t i = 0; i < n; ++i) out += kIdeographs[dice.Below(24)];
    return out;
  }
  if (c < 12) {
    for (char ch : word) out += ch >= 'a' && ch <= 'z' ? kGreek[ch - 'a'] : std::string(1, ch);
    return out;
  }
  if (c >= 116) return word;
  // Accent one or two of the letters that have accented forms.
  const uint32_t accents = 1 + dice.Below(2);
  std::vector<size_t> at;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] >= 'a' && word[i] <= 'z' && kAccents[word[i] - 'a'][0] != nullptr) at.push_back(i);
  }
  std::vector<bool> accented(word.size(), false);
  for (uint32_t k = 0; k < accents && !at.empty(); ++k) {
    accented[at[dice.Below(static_cast<uint32_t>(at.size()))]] = true;
  }
  for (size_t i = 0; i < word.size(); ++i) {
    out += accented[i] ? kAccents[word[i] - 'a'][dice.Below(4)] : std::string(1, word[i]);
  }
  return out;
}

// Cuts `line` to at most `n` bytes without splitting a UTF-8 character.
void CutAtCharacter(std::string& line, size_t n) {
  if (line.size() <= n) return;
  // Back to the start of the character that byte n belongs to: a cut that
  // falls between two characters keeps the one before it.
  while (n != 0 && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80) --n;
  line.resize(n);
}

struct Shape {
  size_t max_line;       // longest ordinary line
  uint32_t long_one_in;  // 1 in this many lines is longer than 255; 0 = never
  uint32_t empty_one_in;
  bool high_bytes;
  bool apostrophes;          // quotes and 's around words
  bool whole_words = false;  // a line ends before a word it cannot hold whole
  bool emoji = false;        // now and then an emoji after a word
};

class Writer {
 public:
  explicit Writer(FILE* file) : file_(file) {}
  void Put(const std::string& text) {
    buffer_ += text;
    if (buffer_.size() >= (1u << 20)) Drain();
  }
  void Drain() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      std::perror("zev_make_corpus: write");
      std::exit(1);
    }
    written_ += buffer_.size();
    buffer_.clear();
  }
  uint64_t size() const { return written_ + buffer_.size(); }

 private:
  FILE* file_;
  std::string buffer_;
  uint64_t written_ = 0;
};

// One word as it appears in running text: capitalised now and then, with
// punctuation or quotes around it.
std::string DressWord(Dice& dice, const std::string& word, const Shape& shape) {
  std::string out = word;
  uint32_t c = dice.Below(100);
  if (out[0] < 'a' || out[0] > 'z') {
    // Only ASCII letters are capitalised here.
  } else if (c < 12) {
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
  } else if (c < 14) {
    for (char& ch : out) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
  }
  if (shape.apostrophes && dice.OneIn(40)) out += "'s";
  if (shape.apostrophes && dice.OneIn(80)) {
    out.insert(out.begin(), '\'');
    out.push_back('\'');
  }
  if (shape.high_bytes && dice.OneIn(60)) {
    // A national letter or a graphic in the middle or at the end.
    size_t at = dice.Below(static_cast<uint32_t>(out.size() + 1));
    out.insert(at, 1, static_cast<char>(128 + dice.Below(128)));
  }
  if (shape.emoji && dice.OneIn(150)) {
    static constexpr const char* kEmoji[] = {"\U0001F600",
                                             "\U0001F44D",
                                             "\U0001F389",
                                             "\u2764\uFE0F",
                                             "\U0001F469\u200D\U0001F4BB",
                                             "\U0001F1EB\U0001F1F7",
                                             "\U0001F44D\U0001F3FD"};
    out += kEmoji[dice.Below(7)];
  }
  static constexpr const char* kPunctuation[] = {",", ".", ";", ":", "!", "?", "\"", ")", "-"};
  if (dice.OneIn(7)) out += kPunctuation[dice.Below(9)];
  if (dice.OneIn(50)) out.insert(out.begin(), '(');
  return out;
}

void Gap(Dice& dice, std::string& line) {
  uint32_t c = dice.Below(100);
  if (c < 90) {
    line += ' ';
  } else if (c < 97) {
    line.append(2 + dice.Below(5), ' ');  // a run of spaces
  } else {
    line += '\t';
  }
}

std::string MakeLine(Dice& dice, const std::vector<std::string>& vocabulary, const Shape& shape) {
  std::string line;
  if (shape.empty_one_in != 0 && dice.OneIn(shape.empty_one_in)) return line;
  size_t target;
  if (shape.long_one_in != 0 && dice.OneIn(shape.long_one_in)) {
    target = 256 + dice.Below(700);
  } else {
    target = dice.Below(static_cast<uint32_t>(shape.max_line + 1));
  }
  uint32_t indent = dice.Below(10);
  if (indent == 0) line.append(1 + dice.Below(8), ' ');
  if (indent == 1) line += '\t';
  if (shape.high_bytes && dice.OneIn(200)) line += static_cast<char>(128 + dice.Below(128));
  while (line.size() < target) {
    const size_t before = line.size();
    if (!line.empty() && line.back() != ' ' && line.back() != '\t') Gap(dice, line);
    line +=
        DressWord(dice, vocabulary[dice.Below(static_cast<uint32_t>(vocabulary.size()))], shape);
    if (shape.whole_words && line.size() > target) {
      line.resize(before);  // a cut word would be a new word
      break;
    }
  }
  if (line.size() > target && target <= shape.max_line) {
    CutAtCharacter(line, target);  // keep the limit of the kind
  }
  if (dice.OneIn(12)) line.append(1 + dice.Below(4), ' ');  // trailing blanks
  if (line.size() > shape.max_line && target <= shape.max_line)
    CutAtCharacter(line, shape.max_line);
  return line;
}

// One line of the utf8mix kind: a sentence or two of one language, cut at
// a word before 80 bytes.
std::string MixedLanguageLine(Dice& dice) {
  static const std::vector<std::vector<const char*>> kLanguages = {
      {"the",     "of",     "and",   "water", "house",  "light",   "river",
       "morning", "people", "small", "over",  "never",  "through", "a",
       "is",      "with",   "old",   "road",  "window", "garden"},
      {"die",    "Straße", "über", "Mädchen", "schön",  "Größe", "früh", "hören", "Bäume", "weiß",
       "Brücke", "und",    "ist",  "nicht",   "müssen", "Glück", "Käse", "Tür",   "fünf",  "grün"},
      {"été", "garçon", "où", "fenêtre", "très",  "hôpital", "déjà", "cœur", "naïve",   "français",
       "le",  "la",     "et", "être",    "forêt", "élève",   "Noël", "mûr",  "château", "Ça"},
      {"niño",    "año",   "mañana", "corazón", "canción", "árbol", "jamás",
       "pequeño", "señor", "acción", "el",      "y",       "de",    "está",
       "también", "aquí",  "¿qué",   "¡sí",     "lápiz",   "música"},
      {"źródło", "łódź", "gęś", "żółw", "pięć",    "świat", "miłość", "dzień",  "jabłko", "ręka",
       "i",      "w",    "nie", "się",  "książka", "mąż",   "ćma",    "zażółć", "jaźń",   "ślub"},
      {"řeka", "příliš", "žluťoučký", "kůň",  "úpěl",  "ďábel", "čas",  "dům",   "město", "šťastný",
       "a",    "je",     "na",        "když", "někdy", "půl",   "dítě", "ňadra", "tělo",  "oči"},
      {"güzel", "şehir",   "çocuk",  "ılık",  "göz",    "İstanbul", "kış",
       "dağ",   "öğrenci", "ışık",   "bir",   "ve",     "bu",       "için",
       "değil", "gün",     "yağmur", "köprü", "Türkçe", "sabah"},
      {"καλημέρα", "θάλασσα", "ήλιος", "νερό",  "φως", "άνθρωπος", "σπίτι",
       "ψυχή",     "δρόμος",  "ώρα",   "και",   "το",  "η",        "είναι",
       "ουρανός",  "λόγος",   "ζωή",   "ξένος", "γη",  "χρόνος"},
      {"привет", "вода", "солнце", "город", "книга", "любовь", "жизнь", "дорога", "время", "щука",
       "и",      "в",    "не",     "это",   "ёлка",  "съезд",  "мир",   "хлеб",   "шум",   "юг"},
      {"tiếng",
       "Việt",
       "người",
       "đường",
       "nước",
       "hạnh",
       "phúc",
       "trời",
       "sông",
       "nhà",
       "tie\u0302\u0301ng",
       "ngu\u031Bo\u031B\u0300i",
       "và",
       "của",
       "một",
       "những",
       "Hà",
       "Nội",
       "mưa",
       "biển"},
      {"中文", "你好", "世界", "水", "山",   "時間", "學生", "電腦", "我們", "今天",
       "朋友", "東西", "天氣", "書", "大學", "火車", "城市", "花",   "月亮", "音樂"},
      {"ひらがな", "カタカナ", "東京",     "ありがとう", "日本語",   "さくら", "ねこ",
       "みず",     "ことば",   "コーヒー", "やま",       "はな",     "テレビ", "しごと",
       "ともだち", "あさ",     "よる",     "うみ",       "でんしゃ", "すし"}};
  static constexpr const char* kEmoji[] = {
      "\U0001F44D",           "\U0001F44D\U0001F3FD",       "\u2764\uFE0F",
      "\U0001F1EB\U0001F1F7", "\U0001F469\u200D\U0001F4BB", "\U0001F600"};
  static constexpr const char* kPunctuation[] = {",", ".", ";", ":", "!", "?", "\u2014", "\u2019s"};
  if (dice.OneIn(15)) return std::string();
  // English a third of the lines, the others alike.
  const std::vector<const char*>& words =
      dice.OneIn(3) ? kLanguages[0] : kLanguages[1 + dice.Below(11)];
  std::string line;
  const size_t target = 20 + dice.Below(61);
  for (;;) {
    std::string word = words[dice.Below(static_cast<uint32_t>(words.size()))];
    if (dice.OneIn(60)) word += kEmoji[dice.Below(6)];
    if (dice.OneIn(8)) word += kPunctuation[dice.Below(8)];
    const std::string gap = line.empty() ? "" : " ";
    if (line.size() + gap.size() + word.size() > target) break;
    line += gap + word;
  }
  return line;
}

int Usage() {
  std::fputs(
      "usage: zev_make_corpus main|center|words|sort|utf8|utf8center|utf8words|utf8sort|utf8mix "
      "MIB "
      "OUTPUT\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  std::string kind = argv[1];
  char* end = nullptr;
  unsigned long mib = std::strtoul(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || mib == 0 || mib > 4096) return Usage();
  uint64_t limit = static_cast<uint64_t>(mib) << 20;

  Dice dice(0x5A45562D31ull);  // fixed: the same bytes on every run
  Shape shape{120, 50, 15, true, true};
  size_t vocabulary_size = 3000;
  size_t line_limit = 0;  // 0 = stop by size
  if (kind == "center") {
    shape = Shape{80, 0, 15, true, true};
  } else if (kind == "words") {
    // No high bytes (they split words) and no line beyond 255 (a cut word
    // would be a new one): the distinct words are the vocabulary's.
    shape = Shape{120, 0, 15, false, false, true};
    vocabulary_size = 600;
  } else if (kind == "sort") {
    shape = Shape{85, 0, 0, true, true};
    line_limit = 625;
  } else if (kind == "utf8") {
    shape = Shape{120, 50, 15, false, true, false, true};
  } else if (kind == "utf8center") {
    // At most 80 bytes, so at most 80 columns.
    shape = Shape{80, 0, 15, false, true, false, true};
  } else if (kind == "utf8words") {
    shape = Shape{120, 0, 15, false, false, true, true};
    vocabulary_size = 600;
  } else if (kind == "utf8sort") {
    shape = Shape{85, 0, 0, false, true, false, true};
    line_limit = 625;
  } else if (kind != "main" && kind != "utf8mix") {
    return Usage();
  }
  std::vector<std::string> vocabulary = MakeVocabulary(dice, vocabulary_size);
  if (kind.starts_with("utf8")) {
    for (std::string& word : vocabulary) word = Utf8Word(dice, word);
  }

  FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  Writer out(file);
  size_t lines = 0;
  for (;;) {
    if (line_limit != 0 ? lines == line_limit : out.size() >= limit) break;
    std::string line;
    if (kind == "utf8mix") {
      out.Put(MixedLanguageLine(dice) + "\n");
      ++lines;
      continue;
    }
    if (kind == "sort" || kind == "utf8sort") {
      // Non-blank: at least one word, never only blanks.
      do line = MakeLine(dice, vocabulary, shape);
      while (line.find_first_not_of(" \t") == std::string::npos);
    } else {
      line = MakeLine(dice, vocabulary, shape);
    }
    line += "\r\n";
    out.Put(line);
    ++lines;
  }
  out.Drain();
  if (std::fclose(file) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
