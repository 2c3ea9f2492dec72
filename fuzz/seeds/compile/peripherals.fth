: IRQ_key key @ led ! ;
: IRQ_u_in u @ io ! ;
: IRQ_u_out 65 u ! ;
: IRQ_t 100 t ! ;
: IRQ_io io @ DROP ;
: main 1 irq_en ! 1 irq_en_low ! 12 dv1 ! 5 dv2 ! dv @ led ! k tbl + DROP ;
main
