#include "dialog_logic/about_box.h"

#include "texts/texts.h"
#include "texts/version.h"

namespace zandrel {

AboutBoxState AboutBox(const std::string& toolkit) {
  AboutBoxState about;
  about.caption = LangText(MessageId::kAboutCaption);
  about.nameLine = ZANDREL_ABOUT_NAME_LINE;
  about.copyrightLine = "Copyright © 2026 the Zandrel project";
  about.creditLine = "Built with " + toolkit;
  about.okText = "OK";
  return about;
}

}  // namespace zandrel
