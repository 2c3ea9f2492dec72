: SQ DUP * ;
: CUBE DUP SQ * ;
5 SQ CUBE DROP
x @ 1+ x !
