#include "dialog_logic/about_box.h"

#include "texts/texts.h"

namespace zandrel {

AboutBoxState AboutBox(const std::string& toolkit) {
  AboutBoxState about;
  about.caption = LangText(MessageId::kAboutCaption);
  about.nameLine = "Zandrel, Version 1.4, by the Zandrel project";
  about.copyrightLine = "Copyright © 2026 the Zandrel project";
  about.creditLine = "Built with " + toolkit;
  about.okText = "OK";
  return about;
}

}  // namespace zandrel
