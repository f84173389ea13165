#pragma once

/// Every chat record and its readers, for code that uses many of them.

// IWYU pragma: begin_exports
#include "features/chat/domain/call/call_record.h"
#include "features/chat/domain/call/call_state.h"
#include "features/chat/domain/chat_codes.h"
#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/conversation/mass_send_record.h"
#include "features/chat/domain/conversation/system_notice.h"
#include "features/chat/domain/directory/contact.h"
#include "features/chat/domain/directory/group.h"
#include "features/chat/domain/directory/group_member.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/favorite.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/domain/message/message.h"
#include "features/chat/domain/message/message_texts.h"
#include "features/chat/domain/message/quote_info.h"
#include "features/chat/domain/time_rank.h"
// IWYU pragma: end_exports
