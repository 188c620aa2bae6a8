/* 40 KB of code (no-operation instructions) between farcall and farcallee. */
__asm__(".text\n"
        "\t.globl pad_words\n"
        "pad_words:\n"
        "\tmove.l #20000,%d0\n"
        "\trts\n"
        "\t.fill 20000,2,0x4e71\n");
