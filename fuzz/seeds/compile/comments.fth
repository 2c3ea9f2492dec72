( a comment ) 1 DROP \ to the end of the line
2 ( spans
lines ) DROP \\ the rest is red
abc(def)ghi a.b {1,2}
