// The handlers of the skills, profile and tips messages (0x3A, 0xB8, 0xA6): they fill the skill
// tables and open or update the skills, profile and tips windows.
#pragma once

#include "net/packet_manager.h"

void HandleSkills(const PacketView& message);
void HandleProfileReply(const PacketView& message);
void HandleTipText(const PacketView& message);

void InstallSkillMessageHandlers();
