#define EF_A 1
  #define   EF_B   -2   // x
#define	EF_C 3
#define EF_D	4
#define EF_E 0x10
#DEFINE EF_F 5
#define EF_G 70000
#define EF_H
#define EF_A 9
#define EF_I 1
