#pragma once

#include <array>
#include <string_view>

// The "code" of every error reply of the service: stable, meant for programs. docs/protocol.md says when
// each is given.
namespace zeroin::protocol::error {

// Errors every request can get.
inline constexpr std::string_view NotJson = "NOT_JSON";
inline constexpr std::string_view NotAnObject = "NOT_AN_OBJECT";
inline constexpr std::string_view TooDeep = "TOO_DEEP";
inline constexpr std::string_view StringTooLong = "STRING_TOO_LONG";
inline constexpr std::string_view BadField = "BAD_FIELD";
inline constexpr std::string_view BadHttp = "BAD_HTTP";
inline constexpr std::string_view NotSignedIn = "NOT_SIGNED_IN";
inline constexpr std::string_view NotFound = "NOT_FOUND";
inline constexpr std::string_view MethodNotAllowed = "METHOD_NOT_ALLOWED";
inline constexpr std::string_view BodyTooLarge = "BODY_TOO_LARGE";
inline constexpr std::string_view HeadersTooLarge = "HEADERS_TOO_LARGE";
inline constexpr std::string_view Internal = "INTERNAL";

inline constexpr std::array Common = {NotJson,          NotAnObject,  TooDeep,         StringTooLong,
                                      BadField,         BadHttp,      NotSignedIn,     NotFound,
                                      MethodNotAllowed, BodyTooLarge, HeadersTooLarge, Internal};

// Errors of single requests (the table in protocol/Requests.hpp says whose).
inline constexpr std::string_view NotReady = "NOT_READY";
inline constexpr std::string_view InvalidEmail = "INVALID_EMAIL";
inline constexpr std::string_view PasswordTooShort = "PASSWORD_TOO_SHORT";
inline constexpr std::string_view PasswordTooLong = "PASSWORD_TOO_LONG";
inline constexpr std::string_view InvalidDisplayName = "INVALID_DISPLAY_NAME";
inline constexpr std::string_view Unrecognised = "UNRECOGNISED";
inline constexpr std::string_view Locked = "LOCKED";
inline constexpr std::string_view Taken = "TAKEN";
inline constexpr std::string_view RateLimited = "RATE_LIMITED";
inline constexpr std::string_view UnknownEvent = "UNKNOWN_EVENT";
inline constexpr std::string_view TooManyAttributes = "TOO_MANY_ATTRIBUTES";
inline constexpr std::string_view InvalidKey = "INVALID_KEY";
inline constexpr std::string_view DataTooLarge = "DATA_TOO_LARGE";
inline constexpr std::string_view UnknownLeaderboard = "UNKNOWN_LEADERBOARD";
inline constexpr std::string_view BadEntryCount = "BAD_ENTRY_COUNT";
inline constexpr std::string_view TooManyLeaderboards = "TOO_MANY_LEADERBOARDS";
inline constexpr std::string_view UnknownMode = "UNKNOWN_MODE";

// A score event's refused play: nothing is ranked (a ticket that passed its check stays spent).
inline constexpr std::string_view PlayMalformed = "PLAY_MALFORMED";
inline constexpr std::string_view PlayTooLarge = "PLAY_TOO_LARGE";
inline constexpr std::string_view PlayVersion = "PLAY_VERSION";
inline constexpr std::string_view PlayUnknownMode = "PLAY_UNKNOWN_MODE";
inline constexpr std::string_view PlayWrongBoard = "PLAY_WRONG_BOARD";
inline constexpr std::string_view PlayUnknownBooster = "PLAY_UNKNOWN_BOOSTER";
inline constexpr std::string_view PlayTooManyBoosters = "PLAY_TOO_MANY_BOOSTERS";
inline constexpr std::string_view PlayTooManyTaps = "PLAY_TOO_MANY_TAPS";
inline constexpr std::string_view PlayNoSuchTile = "PLAY_NO_SUCH_TILE";
inline constexpr std::string_view PlayTileUsed = "PLAY_TILE_USED";
inline constexpr std::string_view PlayTimeWentBack = "PLAY_TIME_WENT_BACK";
inline constexpr std::string_view PlayTooFast = "PLAY_TOO_FAST";
inline constexpr std::string_view PlayOutlastsClock = "PLAY_OUTLASTS_CLOCK";
inline constexpr std::string_view PlayAfterTheEnd = "PLAY_AFTER_THE_END";
inline constexpr std::string_view PlayScoreMismatch = "PLAY_SCORE_MISMATCH";
inline constexpr std::string_view TicketUnknown = "TICKET_UNKNOWN";
inline constexpr std::string_view TicketUsed = "TICKET_USED";
inline constexpr std::string_view TicketExpired = "TICKET_EXPIRED";
inline constexpr std::string_view TicketOtherPlay = "TICKET_OTHER_PLAY";
inline constexpr std::string_view UnverifiedScore = "UNVERIFIED_SCORE";

// Account errors also carry the members the game's backend reads beside "code": sign-in's "DETAILS"
// repeats the code; registration names the failed field ("USERNAME": "INVALID" or "TAKEN", ...).
inline constexpr std::string_view DetailsMember = "DETAILS";
inline constexpr std::string_view UserNameMember = "USERNAME";
inline constexpr std::string_view PasswordMember = "PASSWORD";
inline constexpr std::string_view DisplayNameMember = "DISPLAYNAME";
inline constexpr std::string_view InvalidDetail = "INVALID";
inline constexpr std::string_view TakenDetail = "TAKEN";
inline constexpr std::string_view TooShortDetail = "TOO_SHORT";
inline constexpr std::string_view TooLongDetail = "TOO_LONG";

} // namespace zeroin::protocol::error
