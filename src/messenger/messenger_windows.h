// The mail windows, each an HTMLGump of its kind (one of a kind at a time): the "Messages" list
// (MessageListGump), the reader (ReadMessageGump), the composers (ReplyMessageGump for new, reply
// and forward; SendMessageGump for mail that other parts of the client compose), the address book
// (AddressBookGump) and the composer's address picker (AddressPickerGump). They show the stores and
// act by sending messenger commands; every action finds its message by id and its address entry by
// address, so a list that arrived in between never makes it act on another record.
#pragma once

#include "html/html_gump.h"

#include <cstdint>
#include <string>

class MessengerMessageView;
class MessengerAddressView;

class MessageListGump : public HTMLGump {
public:
    enum { kReply = 7, kDeleteMessage = 8, kDeleteCard = 9, kForward = 10, kNew = 12, kAddresses = 13, kRead = 49 };
    MessageListGump(int x, int y, int width, int height);
    ~MessageListGump() override;
    static MessageListGump* current();
    void HandleButtonPress(int32_t value) override;
    bool OnNotify(int code, const char16_t* text, int index) override;
    void UpdateButtons() override;
    bool IsMessengerView() const override { return true; }
    MessengerMessageView* view = nullptr;
};

class ReadMessageGump : public HTMLGump {
public:
    ReadMessageGump(int x, int y, int width, int height, int messageIndex);
    ~ReadMessageGump() override;
    static ReadMessageGump* current();
    void HandleButtonPress(int32_t value) override;
    bool OnNotify(int code, const char16_t* text, int index) override;
    void UpdateButtons() override;
    int32_t messageId = -1;
};

// The composers: a new message, a reply or a forward (ReplyMessageGump), or a mail composed for
// another part of the client (SendMessageGump).
class ComposerGump : public HTMLGump {
public:
    ComposerGump(int x, int y, int width, int height);
    ~ComposerGump() override;
    static ComposerGump* current();
    void HandleButtonPress(int32_t value) override;
    bool OnNotify(int code, const char16_t* text, int index) override;
    void UpdateButtons() override;
    void OnTab() override;
    // The window comes to the front, and the open address picker with it.
    void OnLButtonDown(int x, int y) override;
    // The mail can go: a recipient and a body other than the placeholder it was given.
    bool canSend() const;
    // The mail text of command 7.
    std::u16string mailText() const;

    std::u16string recipient;  // the chosen entry's address, or the fixed recipient's
    std::u16string recipientName, recipientComment;
    bool recipientFlag = false;
    bool fixedRecipient = false;
    bool fromAccount = false;
    bool quote = false;
    bool quoting = false;  // a reply or a forward: the quoted message follows the body
    std::u16string placeholderBody;

protected:
    void setRecipient(int addressIndex);
    // The recipient as the TO line shows it: the name, and the comment in brackets when it has
    // one; the placeholder while there is none.
    std::u16string recipientText() const;
    void showRecipient();
    std::u16string fromValue() const;
};

class ReplyMessageGump : public ComposerGump {
public:
    // Message indexes -1 for none: a new message.
    ReplyMessageGump(int x, int y, int width, int height, int addressIndex, int replyIndex, int forwardIndex);
};

class SendMessageGump : public ComposerGump {
public:
    SendMessageGump(int x, int y, int width, int height, bool pickRecipient, const std::u16string& address,
                    const std::u16string& name, bool fromAccount, bool subjectEditable, const std::u16string& subject,
                    bool bodyEditable, const std::u16string& body, const std::u16string& title);
};

class AddressBookGump : public HTMLGump {
public:
    AddressBookGump(int x, int y, int width, int height);
    ~AddressBookGump() override;
    static AddressBookGump* current();
    void HandleButtonPress(int32_t value) override;
    bool OnNotify(int code, const char16_t* text, int index) override;
    void UpdateButtons() override;
    MessengerAddressView* view = nullptr;
};

class AddressPickerGump : public HTMLGump {
public:
    AddressPickerGump(ComposerGump* composer, int x, int y, int width, int height);
    ~AddressPickerGump() override;
    static AddressPickerGump* current();
    void HandleButtonPress(int32_t value) override;
    MessengerAddressView* view = nullptr;
    ComposerGump* composer = nullptr;
};

// What the link and the stores tell the windows.
void MessengerWindowsRefreshViews();         // a new message list: the message view
void MessengerWindowsRefreshAddressViews();  // a new address book: both address views
void MessengerWindowsRelayout();             // the open windows lay out again
// The body of store index `index` came for the pending request: the reader or composer opens.
void MessengerBodyArrived(int index);
// The composer ComposeMessengerMail opens.
void OpenSendMessageGump(bool pickRecipient, const std::u16string& address, const std::u16string& name,
                         bool fromAccount, bool editSubject, const std::u16string& subject, bool editBody,
                         const std::u16string& body, const std::u16string& title);
// The entry text of an address: <address> "name" (comment).
std::u16string AddressEntryText(const std::u16string& address, const std::u16string& name,
                                const std::u16string& comment);
