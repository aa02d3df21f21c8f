// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

/// The chat engine's fixed texts as UTF-8 source literals; they go out as Windows-1251
/// through cp1251::fromUtf8. "\r\n" is CR LF; the lists built from them keep their own
/// separators.
namespace velmora::chat_texts {

// Strangers and membership.
inline constexpr std::string_view kFooter = "Чат управляется программой Velmora v0.2.5";
// Opens and closes with CR LF, so whatever is added after it starts on a new line; the text asks
// the stranger to send a message.
inline constexpr std::string_view kLoginHelpStart = "\r\nДля входа отправьте сообщение:\r\n";
// Starts with a space and ends with CR LF, so the word placed before it needs no trailing space
// and the next text starts on a line of its own.
inline constexpr std::string_view kLoginHelpMiddle = " ваш_ник\r\nлибо, если вы уже зарегистрированы:\r\n";
// Two sentences on two lines, joined by the CR LF inside the literal.
inline constexpr std::string_view kNickTaken = "Такой ник уже зарегистрирован.\r\nПопробуйте другой.";
// Ends with a space so the usage form can follow directly.
inline constexpr std::string_view kUsage = "Использование: ";
// Like the other hints, it starts with a space so it can follow a command name directly.
inline constexpr std::string_view kNickHint = " ник";
// Ends with a space; the member's nick goes straight after it.
inline constexpr std::string_view kEntered = "Вы зашли в чат под ником: ";
// Starts with a space after a command name and ends with CR LF, so a second hint can follow on its
// own line.
inline constexpr std::string_view kExitHint = " - для выхода из чата\r\n";
// Has no trailing line break, so it can be the last line of a message.
inline constexpr std::string_view kCommandsHint = " - доступные команды чата";
inline constexpr std::string_view kLeft = "Вы вышли из чата.";
// Framed by five asterisks on each side, like the other list headers below.
inline constexpr std::string_view kMemberListHeader = "*****Список присутствующих в чате*****";
// The chat engine writes this through writeSystemLine when a sender not in the contact list is
// granted authorization because autoAuthorizeNewContacts is set.
inline constexpr std::string_view kAutoAuthorized = "Произведена автоматическая авторизация";

// Rights.
inline constexpr std::string_view kNoRights = "У Вас недостаточно прав для выполнения команды.";
// Sent when the bot is off, moderateWhenBotOff is false and a moderator tries anything but plain
// text or the login command.
inline constexpr std::string_view kNoRightsBotOff =
    "У Вас недостаточно прав для выполнения команды (бот чата отключен).";

// Log in and out, passwords.
inline constexpr std::string_view kPasswordHint = " пароль";
// Ends mid-sentence with a space, so more text must follow it to finish the sentence.
inline constexpr std::string_view kAdminWelcome = "Вы зашли как админ. Для вывода списка команд ";
inline constexpr std::string_view kModeratorWelcome = "Вы зашли как модератор. Для вывода списка команд ";
inline constexpr std::string_view kWrongPassword = "Неправильный пароль.";
inline constexpr std::string_view kLeftManagement = "Вы вышли из управления чатом.";
// Ends with ": " so the new password can be appended directly.
inline constexpr std::string_view kNewModeratorPassword = "Новый пароль модератора установлен: ";
inline constexpr std::string_view kNewAdminPassword = "Новый пароль администратора установлен: ";

// Switches.
inline constexpr std::string_view kChatHistoryOn = "История сообщений сохраняется.";
inline constexpr std::string_view kChatHistoryOff = "История сообщений не сохраняется.";
inline constexpr std::string_view kSystemHistoryOn = "История системных сообщений сохраняется.";
inline constexpr std::string_view kSystemHistoryOff = "История системных сообщений не сохраняется.";
// Opening half of a sentence; the closing half comes from kExitNotified or kExitNotNotified, each
// starting with a space.
inline constexpr std::string_view kAfterCommand = "После команды ";
inline constexpr std::string_view kExitNotified = " пользователь уведомляется о выходе.";
inline constexpr std::string_view kExitNotNotified = " пользователь не уведомляется о выходе.";
inline constexpr std::string_view kPseudoCommandsOn = "Включена рассылка псевдокоманд.";
inline constexpr std::string_view kPseudoCommandsOff = "Отключена рассылка псевдокоманд.";
inline constexpr std::string_view kAdminNoticesOn =
    "Включено уведомление администратора о выполнении команды.";
// The same text costs different byte counts in the two encodings: this one has 14 Cyrillic letters
// and 3 ASCII characters, so it is 31 bytes here in UTF-8 but 17 bytes once converted to
// Windows-1251.
inline constexpr std::string_view kBotOn = "Бот чата включен.";
inline constexpr std::string_view kBotOff = "Бот чата отключен.";

// The options report: a header, then one "label - OK|NO" line per option, CR LF between.
inline constexpr std::string_view kOptionsHeader = "*****Опции чата*****";
// Each label ends with " - " so the OK or NO mark follows it directly.
inline constexpr std::string_view kOptionSavePassword = "Сохранение пароля - ";
inline constexpr std::string_view kOptionReconnect = "Переподключение - ";
inline constexpr std::string_view kOptionChatHistory = "Сохранение истории чата - ";
inline constexpr std::string_view kOptionSystemHistory = "Сохранение системных сообщений - ";
inline constexpr std::string_view kOptionExtreme = "Экстримальный режим - ";
inline constexpr std::string_view kOptionBot = "Режим чат-бот - ";
inline constexpr std::string_view kOptionExitNotice = "Уведомление о выходе - ";
inline constexpr std::string_view kOptionBannedMessages = "Сообщения от забаненных контактов - ";
inline constexpr std::string_view kOptionAdminNotices = "Уведомление о выполнении команды - ";
inline constexpr std::string_view kOptionOn = "OK";
inline constexpr std::string_view kOptionOff = "NO";

// Lists of contacts.
inline constexpr std::string_view kOnlineListHeader = "*****Список контактов в сети*****";
inline constexpr std::string_view kBanListHeader = "*****Список забаненных*****";

// Managing members.
inline constexpr std::string_view kUinHint = " UIN";
// Middle of a two-form usage: it ends the first form with " UIN", breaks the line, and starts the
// second after "or: ", which kAddUsageEnd completes.
inline constexpr std::string_view kAddUsageMiddle = " UIN\r\nили: ";
inline constexpr std::string_view kAddUsageEnd = " UIN ник";
inline constexpr std::string_view kAdded = "Контакт добавлен в чат: ";
// Not the same text as kNotFound below.
inline constexpr std::string_view kNotListed = "Контакт не найден в списке: ";
inline constexpr std::string_view kRemoved = "Контакт удален из чата: ";
inline constexpr std::string_view kNotFound = "Контакт не найден: ";
inline constexpr std::string_view kKickBotRefused = "Поверь, вот это сделать - нереально!";
inline constexpr std::string_view kKicked = "Контакт кикнут: ";
// A complete message with no leading or trailing separator.
inline constexpr std::string_view kYouWereKicked = "Вы были кикнуты администратором";
// Ends with a space; the contact goes straight after it.
inline constexpr std::string_view kBanned = "Контакт забанен: ";
inline constexpr std::string_view kUnbanned = "Контакт разбанен: ";

} // namespace velmora::chat_texts
