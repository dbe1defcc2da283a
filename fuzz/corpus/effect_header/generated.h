// ItemEffect.h
// Efeitos dos itens: nome e numero de cada efeito.

#ifndef ITEMEFFECT_H
#define ITEMEFFECT_H

#define EF_NONE                 0

// Atributos
#define EF_LEVEL                1
#define EF_DAMAGE               2
#define EF_DEFENSE              3
#define EF_MAGIC                4
#define EF_HP                   5
#define EF_MP                   6
#define EF_STR                  7
#define EF_INT                  8
#define EF_DEX                  9
#define EF_CON                  10
#define EF_ATTSPEED             11
#define EF_RUNSPEED             12
#define EF_CRITICAL             13
#define EF_HITRATE              14
#define EF_PARRY                15
#define EF_REGENHP              16
#define EF_REGENMP              17
#define EF_RES_HOLY             18
#define EF_RES_THUND            19
#define EF_RES_FIRE             20
#define EF_RES_ICE              21
#define EF_RES_ALL              22
#define EF_SPECIAL1             23
#define EF_SPECIAL2             24
#define EF_SPECIAL3             25
#define EF_SPECIAL4             26
#define EF_SKILL                27
#define EF_MASTERY              28
#define EF_EXP                  29
#define EF_GOLD                 30
#define EF_DROP                 31
#define EF_RANGE                32
#define EF_DURATION             33
#define EF_ABSORB               34
#define EF_REFLECT              35
#define EF_POISON               36
#define EF_STUN                 37
#define EF_SLOW                 38
#define EF_LIFESTEAL            39
#define EF_MANASTEAL            40

// Adicionais
#define EF_LEVEL_ADD            101
#define EF_DAMAGE_ADD           102
#define EF_DEFENSE_ADD          103
#define EF_MAGIC_ADD            104
#define EF_HP_ADD               105
#define EF_MP_ADD               106
#define EF_STR_ADD              107
#define EF_INT_ADD              108
#define EF_DEX_ADD              109
#define EF_CON_ADD              110
#define EF_ATTSPEED_ADD         111
#define EF_RUNSPEED_ADD         112
#define EF_CRITICAL_ADD         113
#define EF_HITRATE_ADD          114
#define EF_PARRY_ADD            115
#define EF_REGENHP_ADD          116
#define EF_REGENMP_ADD          117
#define EF_RES_HOLY_ADD         118
#define EF_RES_THUND_ADD        119
#define EF_RES_FIRE_ADD         120
#define EF_RES_ICE_ADD          121
#define EF_RES_ALL_ADD          122
#define EF_SPECIAL1_ADD         123
#define EF_SPECIAL2_ADD         124
#define EF_SPECIAL3_ADD         125
#define EF_SPECIAL4_ADD         126
#define EF_SKILL_ADD            127
#define EF_MASTERY_ADD          128
#define EF_EXP_ADD              129
#define EF_GOLD_ADD             130
#define EF_DROP_ADD             131
#define EF_RANGE_ADD            132
#define EF_DURATION_ADD         133
#define EF_ABSORB_ADD           134
#define EF_REFLECT_ADD          135
#define EF_POISON_ADD           136
#define EF_STUN_ADD             137
#define EF_SLOW_ADD             138
#define EF_LIFESTEAL_ADD        139
#define EF_MANASTEAL_ADD        140

// Percentuais
#define EF_LEVEL_PERC           201
#define EF_DAMAGE_PERC          202
#define EF_DEFENSE_PERC         203
#define EF_MAGIC_PERC           204
#define EF_HP_PERC              205
#define EF_MP_PERC              206
#define EF_STR_PERC             207
#define EF_INT_PERC             208
#define EF_DEX_PERC             209
#define EF_CON_PERC             210
#define EF_ATTSPEED_PERC        211
#define EF_RUNSPEED_PERC        212
#define EF_CRITICAL_PERC        213
#define EF_HITRATE_PERC         214
#define EF_PARRY_PERC           215
#define EF_REGENHP_PERC         216
#define EF_REGENMP_PERC         217
#define EF_RES_HOLY_PERC        218
#define EF_RES_THUND_PERC       219
#define EF_RES_FIRE_PERC        220
#define EF_RES_ICE_PERC         221
#define EF_RES_ALL_PERC         222
#define EF_SPECIAL1_PERC        223
#define EF_SPECIAL2_PERC        224
#define EF_SPECIAL3_PERC        225
#define EF_SPECIAL4_PERC        226
#define EF_SKILL_PERC           227
#define EF_MASTERY_PERC         228
#define EF_EXP_PERC             229
#define EF_GOLD_PERC            230
#define EF_DROP_PERC            231
#define EF_RANGE_PERC           232
#define EF_DURATION_PERC        233
#define EF_ABSORB_PERC          234
#define EF_REFLECT_PERC         235
#define EF_POISON_PERC          236
#define EF_STUN_PERC            237
#define EF_SLOW_PERC            238
#define EF_LIFESTEAL_PERC       239
#define EF_MANASTEAL_PERC       240

#endif
