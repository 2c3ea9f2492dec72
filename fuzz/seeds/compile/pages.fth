: A 1 ;
: B A A + ;
: C B B * ;
C DROP

