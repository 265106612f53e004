// The package's description, written once in debian/control, against its
// other copies: the RPM recipe's Summary and %description, and the README's
// first sentence.

#include <cctype>
#include <regex>
#include <string>

#include "checks.h"
#include "page.h"

namespace velmorick::docs {

namespace {

struct description {
  std::string summary;
  std::string text;  // its lines joined by line feeds, without their indent
};

// debian/control: "Description: SUMMARY", then the long description, each
// line indented by a space.
description of_control(const std::string& control) {
  std::smatch m;
  if (!std::regex_search(control, m, std::regex(R"(\nDescription: ([^\n]+)\n((?: [^\n]+\n)+))"))) return {};
  description d{m[1], ""};
  for (const auto& line : lines_of(m[2].str())) d.text += line.substr(1) + "\n";
  return d;
}

// The RPM recipe: "Summary: SUMMARY", and the lines after %description up to the
// first empty one.
description of_recipe(const std::string& recipe) {
  std::smatch summary;
  std::smatch text;
  if (!std::regex_search(recipe, summary, std::regex(R"(\nSummary:[ \t]+([^\n]+)\n)")) ||
      !std::regex_search(recipe, text, std::regex(R"(\n%description\n((?:[^\n]+\n)+))")))
    return {};
  return {summary[1], text[1]};
}

// A text's first sentence with every run of blanks and line feeds one blank.
std::string first_sentence(const std::string& text) {
  const std::string joined = std::regex_replace(text, std::regex(R"(\s+)"), " ");
  const auto end = joined.find(". ");
  return joined.substr(0, end == std::string::npos ? joined.size() : end + 1);
}

// The README's first paragraph after its title.
std::string readme_paragraph(const std::string& readme) {
  std::smatch m;
  if (!std::regex_search(readme, m, std::regex(R"(^# [^\n]+\n\n((?:[^\n]+\n)+))"))) return "";
  return m[1];
}

}  // namespace

problems rpm_description_problems(const std::string& recipe, const std::string& control) {
  const description debian = of_control(control);
  if (debian.summary.empty()) return {"debian/control: no Description with a long description"};
  const description rpm = of_recipe(recipe);
  if (rpm.summary.empty()) return {"the RPM recipe: no Summary or no %description"};
  problems found;
  // RPM's summary starts with a capital letter, Debian's with a small one.
  std::string summary = debian.summary;
  summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
  if (rpm.summary != summary)
    found.push_back("the RPM recipe's Summary is \"" + rpm.summary + "\", debian/control's \"" +
                    debian.summary + "\"");
  if (rpm.text != debian.text)
    found.push_back("the RPM recipe's %description is not debian/control's long description:\n" + rpm.text);
  return found;
}

problems readme_description_problems(const std::string& readme, const std::string& control) {
  const description debian = of_control(control);
  if (debian.summary.empty()) return {"debian/control: no Description with a long description"};
  const std::string readme_first = first_sentence(readme_paragraph(readme));
  const std::string debian_first = first_sentence(debian.text);
  if (readme_first == debian_first) return {};
  return {"the README's first sentence is not that of debian/control's description: \"" + readme_first +
          "\", \"" + debian_first + "\""};
}

}  // namespace velmorick::docs
