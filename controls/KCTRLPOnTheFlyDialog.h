// Dialogs built at run time: an in-memory template with no items, filled
// with controls from a list of records once the window exists, and the
// prompt that asks the user for one or more text values with them.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "controls/KCTRLPDialog.h"
#include "framework/CString.h"
#include "support/KWPControlPositionList.h"

class CKCTRLPBitmapButton;
class CKCTRLPColorStatic;
class CKCTRLPEdit;
class CKCTRLPInformationBox;
class CKCTRLPOnTheFlyDialog;

// One control of a run-time dialog. A record owns the windows it creates.
class CKCTRLPOnTheFlyDialogControlBASE : public CObject {
public:
  CKCTRLPOnTheFlyDialogControlBASE(const RECT& rect, UINT id) : m_rect(rect), m_id(id) {}

  // In the dialog's client coordinates.
  virtual RECT GetRect() const { return m_rect; }
  // Makes the window; true also when it exists already. On failure nothing
  // the record made is left.
  virtual bool Create(CKCTRLPOnTheFlyDialog* parent) = 0;
  // After OK.
  virtual void StoreValue() {}

  RECT m_rect;
  UINT m_id;
};

class CKCTRLPOnTheFlyDialogControl_BitmapButton : public CKCTRLPOnTheFlyDialogControlBASE {
public:
  CKCTRLPOnTheFlyDialogControl_BitmapButton(const RECT& rect, UINT id, const char* caption, UINT bitmapId,
                                            COLORREF transparent);
  ~CKCTRLPOnTheFlyDialogControl_BitmapButton() override;
  bool Create(CKCTRLPOnTheFlyDialog* parent) override;

  std::unique_ptr<CKCTRLPBitmapButton> m_pButton;
  CString m_caption;
  UINT m_bitmapId = 0;  // 0: none
  COLORREF m_transparentColor = 0xFFFFFFFF;
};

class CKCTRLPOnTheFlyDialogControl_InfoBox : public CKCTRLPOnTheFlyDialogControlBASE {
public:
  CKCTRLPOnTheFlyDialogControl_InfoBox(const RECT& rect, UINT id, const char* caption, const char* message,
                                       UINT bitmapId, const char* bitmapName, COLORREF transparent);
  ~CKCTRLPOnTheFlyDialogControl_InfoBox() override;
  bool Create(CKCTRLPOnTheFlyDialog* parent) override;

  std::unique_ptr<CKCTRLPInformationBox> m_pInfoBox;
  CString m_caption;
  CString m_message;
  UINT m_bitmapId = 0;
  CString m_bitmapName;
  COLORREF m_transparentColor = 0xFFFFFFFF;
};

class CKCTRLPOnTheFlyDialogControl_EditBox : public CKCTRLPOnTheFlyDialogControlBASE {
public:
  static constexpr UINT kLabelId = 1004;

  CKCTRLPOnTheFlyDialogControl_EditBox(const RECT& rect, UINT id, const char* label, const char* cueText,
                                       CString* value, bool multiLine, bool password);
  ~CKCTRLPOnTheFlyDialogControl_EditBox() override;
  // The label takes the left third of the rectangle, the edit the rest.
  bool Create(CKCTRLPOnTheFlyDialog* parent) override;
  // The edit's text into the value.
  void StoreValue() override;

  std::unique_ptr<CKCTRLPEdit> m_pEdit;
  std::unique_ptr<CKCTRLPColorStatic> m_pLabel;
  CString m_label;
  CString m_cueText;
  CString* m_pValue = nullptr;  // the caller's
  BYTE m_multiLine = 0;
  BYTE m_password = 0;
};

class CKCTRLPOnTheFlyDialog : public CKCTRLPDialog {
public:
  // WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
  static constexpr DWORD kDefaultStyle = 0x90C80080;

  CKCTRLPOnTheFlyDialog();
  // Destroys the window, then the records and their windows.
  ~CKCTRLPOnTheFlyDialog() override;

  // Modeless from a template of no items whose position and size are the
  // rectangle's values in dialog units; the title is set unless empty.
  BOOL CreateOnTheFly(const RECT& rect, const char* title, CWnd* parent);
  BOOL CreateOnTheFlyWithStyle(const RECT& rect, const char* title, CWnd* parent, DWORD style, DWORD exStyle);

  // Each appends a record and, when the dialog window exists, makes its
  // window at once.
  CKCTRLPOnTheFlyDialogControl_BitmapButton* AddBitmapButton(UINT id, const char* caption, UINT bitmapId,
                                                             COLORREF transparent, const RECT& rect);
  CKCTRLPOnTheFlyDialogControl_EditBox* AddEditBox(UINT id, const char* label, const char* cueText,
                                                   const RECT& rect, CString* value, BOOL multiLine,
                                                   BOOL password);
  CKCTRLPOnTheFlyDialogControl_InfoBox* AddInfoBox(UINT id, const char* caption, const char* message,
                                                   UINT bitmapId, COLORREF transparent, const RECT& rect);
  // An information box across the top, kept there when the dialog is
  // sized; null when the dialog window does not exist.
  CKCTRLPOnTheFlyDialogControl_InfoBox* AddTopInfoBox(UINT id, const char* caption, const char* message,
                                                      UINT bitmapId, COLORREF transparent, int height);

  // Places the controls, runs modally (disabling the owner) and, after OK,
  // stores every record's value. IDOK or IDCANCEL.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL DestroyWindow() override;

  int GetRecordCount() const { return static_cast<int>(m_records.size()); }
  CKCTRLPOnTheFlyDialogControlBASE* GetRecord(int index) const;

  CKWPControlPositionList m_positions;
  int m_result = 0;  // 1 after OK, 2 after Cancel
  std::vector<std::unique_ptr<CKCTRLPOnTheFlyDialogControlBASE>> m_records;

private:
  template <class Record>
  Record* AppendRecord(std::unique_ptr<Record> record);
  void RepositionControls();
  std::vector<WORD> m_template;  // kept while the window lives
};

// A row of the prompt: a labelled edit whose text goes to *value after OK.
struct OnTheFlyPromptRow {
  const char* label;
  UINT editId;
  const char* cueText;
  CString* value;
};

// Asks for text values under an information box with the title and the
// message, with OK and Cancel buttons; true after OK. Texts are shown as
// given (the caller translates them); the captions OK and Cancel stay as
// they are. The dialog's width is the rectangle's, in pixels.
bool ShowOnTheFlyPrompt(CWnd* parent, const char* title, const char* message, UINT infoBitmapId,
                        COLORREF infoTransparent, RECT rect, int infoBoxHeight, UINT okBitmapId,
                        COLORREF okTransparent, UINT cancelBitmapId, COLORREF cancelTransparent,
                        std::initializer_list<OnTheFlyPromptRow> rows);
