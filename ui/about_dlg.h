// The About box: icon, name and version, copyright and credit, OK. Its texts
// are the same in both languages.
#pragma once

#include <QDialog>

#include "ui/dialog_layout.h"

namespace zandrel {

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent);
  ~CAboutDlg() override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  DialogLayout m_layout;
};

}  // namespace zandrel
