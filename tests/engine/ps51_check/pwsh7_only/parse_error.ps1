function f { if ( }
