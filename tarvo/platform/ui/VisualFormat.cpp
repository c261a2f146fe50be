/*
 * Turns a visual format string into a flat list of constraints in one pass from left to right.
 * Parser keeps a cursor, pos_, and each parse function leaves it just after the text it consumed.
 * parse reads views and connections in turn, and emitSpacing turns each connection into
 * constraints between neighbours. Names stay plain strings, so matching them to real views is left
 * to the caller. The first error ends the pass with a VisualFormatError carrying the cursor
 * position.
 */
#include "tarvo/platform/ui/VisualFormat.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <ostream>

namespace tarvo::ui {

namespace {

constexpr double kStandardSiblingSpacing = 8;
constexpr double kStandardSuperviewSpacing = 20;

// One predicate: a relation to a constant or to another view, with a priority.
struct Predicate {
    LayoutRelation relation = LayoutRelation::equal;
    std::optional<double> constant;  // absent: relates to `view`
    std::string view;
    LayoutPriority priority = layoutPriority::required;
};

// A connection between two elements; an empty list with `standard` set is a plain "-".
struct Connection {
    std::vector<Predicate> predicates;
    // False with an empty list means the two elements touch, with a spacing of 0.
    bool standard = false;
};

class Parser {
  public:
    Parser(std::string_view format, const LayoutMetrics& metrics) : format_(format), metrics_(metrics) {}

    // For example, "|-[a(50)]-8-[b]" gives a.width = 50, a.leading = superview leading + 20, and
    // b.leading = a.trailing + 8, in that order. With no trailing "|", b's far edge is left free.
    std::vector<VisualFormatConstraint> parse() {
        bool vertical = false;
        if (format_.starts_with("H:")) {
            pos_ = 2;
        } else if (format_.starts_with("V:")) {
            pos_ = 2, vertical = true;
        }
        const LayoutAttribute lead = vertical ? LayoutAttribute::top : LayoutAttribute::leading;
        const LayoutAttribute trail = vertical ? LayoutAttribute::bottom : LayoutAttribute::trailing;
        const LayoutAttribute size = vertical ? LayoutAttribute::height : LayoutAttribute::width;

        std::vector<VisualFormatConstraint> out;
        skipSpaces();
        // Absent means no opening "|" was read, so the first view's leading edge stays
        // unconstrained. "|[a]" sets it to an empty connection instead, which pins the view at 0.
        std::optional<Connection> leadingEdge;
        if (peek() == '|') {
            ++pos_;
            leadingEdge = parseConnection();
        }
        // Empty means no view has been read yet, which is a reliable sign because parseName never
        // returns an empty name.
        std::string previous;
        std::optional<Connection> pending;  // connection after the previous view
        while (true) {
            skipSpaces();
            if (peek() != '[') break;
            ++pos_;
            const std::string name = parseName("a view name");
            std::vector<Predicate> sizes;
            if (peek() == '(') sizes = parsePredicateList();
            expect(']');
            for (const auto& p : sizes) {
                VisualFormatConstraint c{
                    name,      size, p.relation, {}, LayoutAttribute::notAnAttribute, p.constant.value_or(0),
                    p.priority};
                // A size that names a view relates the same dimension of both: "[a(b)]" gives
                // a.width = b.width + 0.
                if (!p.constant) c.secondItem = p.view, c.secondAttribute = size;
                out.push_back(std::move(c));
            }
            if (previous.empty() && leadingEdge) {
                emitSpacing(out, *leadingEdge, name, lead, std::string(VisualFormatConstraint::superviewName),
                            lead, kStandardSuperviewSpacing);
            } else if (!previous.empty()) {
                // pending is set together with previous at the end of each round, so it holds a
                // value whenever previous is not empty.
                emitSpacing(out, *pending, name, lead, previous, trail, kStandardSiblingSpacing);
            }
            previous = name;
            pending = parseConnection();
        }
        if (previous.empty()) fail("expected a view");
        skipSpaces();
        if (peek() == '|') {
            ++pos_;
            // The superview is the first item here, so the constant stays positive: superview
            // trailing = view trailing + 20 leaves a gap of 20 inside the edge.
            emitSpacing(out, *pending, std::string(VisualFormatConstraint::superviewName), trail, previous,
                        trail, kStandardSuperviewSpacing);
        } else if (!pending->predicates.empty() || pending->standard) {
            // Reached by input such as "[a]-8-", where a complete connection leads nowhere. A bare
            // "[a]-" fails earlier, because parseConnection then expects a number.
            fail("a connection must end at a view or the superview");
        }
        skipSpaces();
        if (pos_ != format_.size()) fail("unexpected character");
        return out;
    }

  private:
    // `first.firstAttribute rel second.secondAttribute + spacing`, one constraint per predicate.
    void emitSpacing(std::vector<VisualFormatConstraint>& out, const Connection& connection,
                     std::string first, LayoutAttribute firstAttribute, std::string second,
                     LayoutAttribute secondAttribute, double standard) {
        // No predicates means exactly one required equality, with either the standard spacing or
        // 0.
        if (connection.predicates.empty()) {
            out.push_back({first, firstAttribute, LayoutRelation::equal, second, secondAttribute,
                           connection.standard ? standard : 0, layoutPriority::required});
            return;
        }
        for (const auto& p : connection.predicates) {
            // parsePredicate takes a name that is not a metric for a view, which makes sense for a
            // size but not for a gap, so it is refused here.
            if (!p.constant) fail("a spacing must be a number or a metric");
            out.push_back(
                {first, firstAttribute, p.relation, second, secondAttribute, *p.constant, p.priority});
        }
    }

    // "" | "-" | "-<number or metric>-" | "-(<predicates>)-"
    Connection parseConnection() {
        Connection c;
        skipSpaces();
        if (peek() != '-') return c;
        ++pos_;
        skipSpaces();
        // A dash directly before a view or the superview is the whole connection. This has to be
        // tested before the numeric branch, which would reject the bracket.
        if (peek() == '[' || peek() == '|') {
            c.standard = true;
            return c;
        }
        if (peek() == '(') {
            c.predicates = parsePredicateList();
        } else {
            // The short form takes only a plain value; a relation or priority needs parentheses,
            // so "-8@750-" fails at the closing dash.
            Predicate p;
            p.constant = parseConstant();
            c.predicates.push_back(p);
        }
        expect('-');
        return c;
    }

    // "(" predicate ("," predicate)* ")"
    std::vector<Predicate> parsePredicateList() {
        expect('(');
        std::vector<Predicate> list;
        while (true) {
            list.push_back(parsePredicate());
            skipSpaces();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            expect(')');
            return list;
        }
    }

    // relation? (number | metric | view) ("@" (number | metric))?
    Predicate parsePredicate() {
        Predicate p;
        skipSpaces();
        // The relation is optional, and without one the default of equality stands.
        if (format_.substr(pos_).starts_with("==")) {
            pos_ += 2;
        } else if (format_.substr(pos_).starts_with(">=")) {
            pos_ += 2, p.relation = LayoutRelation::greaterThanOrEqual;
        } else if (format_.substr(pos_).starts_with("<=")) {
            pos_ += 2, p.relation = LayoutRelation::lessThanOrEqual;
        }
        skipSpaces();
        if (isNameStart(peek())) {
            const std::string name = parseName("a metric or view name");
            // Metrics are looked up first, so a metric hides a view of the same name: with b = 40,
            // "[a(b)]" means a width of 40.
            if (auto it = metrics_.find(name); it != metrics_.end()) {
                p.constant = it->second;
            } else {
                p.view = name;
            }
        } else {
            p.constant = parseNumber();
        }
        skipSpaces();
        if (peek() == '@') {
            ++pos_;
            const double priority = parseConstant();
            // Checked on the parsed double, before the conversion, so a value such as 0.5 is
            // refused.
            if (priority < 1 || priority > layoutPriority::required) fail("a priority must lie in 1...1000");
            p.priority = static_cast<LayoutPriority>(priority);
        }
        return p;
    }

    // Reads a bare spacing or a priority. Unlike in a predicate, an unknown name is an error here,
    // since neither can refer to a view.
    double parseConstant() {
        skipSpaces();
        if (isNameStart(peek())) {
            const std::size_t start = pos_;
            const std::string name = parseName("a metric name");
            auto it = metrics_.find(name);
            if (it == metrics_.end()) {
                // Moves back so that the reported position is the start of the name, not its end.
                pos_ = start;
                fail("\"" + name + "\" is not a key in the metrics dictionary");
            }
            return it->second;
        }
        return parseNumber();
    }

    // The loop marks out the longest run of digits and dots after an optional sign, and from_chars
    // must then consume all of it. "1.2.3" fails because conversion stops after 1.2. In "-8-" the
    // closing dash stays unread, as a sign counts only at the start.
    double parseNumber() {
        skipSpaces();
        std::size_t end = pos_;
        if (end < format_.size() && (format_[end] == '-' || format_[end] == '+')) ++end;
        while (end < format_.size() &&
               (std::isdigit(static_cast<unsigned char>(format_[end])) || format_[end] == '.'))
            ++end;
        double value = 0;
        // std::from_chars accepts a minus sign but not a plus, so a leading plus is stepped over.
        const auto* begin = format_.data() + pos_ + (pos_ < format_.size() && format_[pos_] == '+' ? 1 : 0);
        const auto result = std::from_chars(begin, format_.data() + end, value);
        if (result.ec != std::errc() || result.ptr != format_.data() + end) fail("expected a number");
        pos_ = end;
        return value;
    }

    std::string parseName(const char* what) {
        skipSpaces();
        if (!isNameStart(peek())) fail(std::string("expected ") + what);
        const std::size_t start = pos_;
        while (pos_ < format_.size() &&
               (std::isalnum(static_cast<unsigned char>(format_[pos_])) || format_[pos_] == '_'))
            ++pos_;
        return std::string(format_.substr(start, pos_ - start));
    }

    // The cast is needed because the character functions are undefined for negative values, which
    // a plain char can hold.
    static bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    // Returns a null character at the end of the text, so callers can test the next character
    // without a bounds check.
    char peek() const { return pos_ < format_.size() ? format_[pos_] : '\0'; }
    void skipSpaces() {
        while (pos_ < format_.size() && format_[pos_] == ' ') ++pos_;
    }
    void expect(char c) {
        skipSpaces();
        if (peek() != c) fail(std::string("expected '") + c + "'");
        ++pos_;
    }
    [[noreturn]] void fail(const std::string& reason) const {
        throw VisualFormatError(reason, format_, pos_);
    }

    // The text and the metrics are borrowed, so a Parser must not outlive the arguments of
    // parseVisualFormat.
    std::string_view format_;
    const LayoutMetrics& metrics_;
    // Never passes format_.size(), because it moves only over text already matched. The substr
    // calls in parsePredicate rely on this, as substr throws beyond the end.
    std::size_t pos_ = 0;
};

}  // namespace

// The message puts a caret on a line under the format: position 4 gives four spaces, so it points
// at the character with index 4.
VisualFormatError::VisualFormatError(const std::string& reason, std::string_view format, std::size_t position)
    : std::runtime_error("Unable to parse constraint format: " + reason + "\n" + std::string(format) + "\n" +
                         std::string(position, ' ') + "^"),
      position_(position) {}

std::vector<VisualFormatConstraint> parseVisualFormat(std::string_view format, const LayoutMetrics& metrics) {
    return Parser(format, metrics).parse();
}

std::ostream& operator<<(std::ostream& out, const VisualFormatConstraint& c) {
    out << c.firstItem << "." << c.firstAttribute << " " << c.relation << " ";
    // A size against a constant has no second item, so only the number is printed after the
    // relation.
    if (!c.secondItem.empty()) out << c.secondItem << "." << c.secondAttribute << " + ";
    out << c.constant;
    if (c.priority != layoutPriority::required) out << " @" << c.priority;
    return out;
}

}  // namespace tarvo::ui
