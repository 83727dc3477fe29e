function playerSeek(frame, play)
{	if( frame  > 10) {  if(!play) { Box.gotoAndStop(frame-10); 	} else { Box.gotoAndPlay(frame-10);  } } 
 if(!play) { gotoFrame(frame);	} else { gotoAndPlay(frame); } }